#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

// An image of the part of a page that shows: the page scaled to `pageImageSize` pixels
// (`scale` pixels per point), of which the pixel rectangle `clip` is drawn. `shownRect` is
// where that rectangle lies on the page, in points from its top-left corner.
struct PagePartPlan {
    QSize pageImageSize;
    QRect clip;
    QRectF shownRect;
    double scale = 0;
};

// A page of `pageSize` points in pixels at `scale`; at least one pixel each way.
QSize scaledPixels(QSizeF pageSize, double scale);

// The image of the part of the page at `pageRect` (document units) inside `visible`, at
// `scale`; nullopt when no pixel of it shows.
std::optional<PagePartPlan> pagePartPlan(const QRectF& pageRect, const QRectF& visible, double scale);

// The image of page 1 that a view of `viewSize` on a display of `devicePixelRatio` asks for
// first, for a document of `pageCount` pages whose first page is `firstPageSize` points, when
// no other page's size is known yet: the part in view once the document is first displayed, at
// zoom × device pixel ratio. Lets that image be drawn before the view exists.
std::optional<PagePartPlan> firstPagePartPlan(QSizeF firstPageSize, int pageCount, QSizeF viewSize,
                                              double devicePixelRatio);
