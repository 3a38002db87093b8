/*
 * Works out which pixels of a scaled page have to be drawn to cover its visible part. For a first
 * page, a temporary DocumentNavigator is given the layout, then the view size, then asked for its
 * first display; the area it shows goes through the same pixel arithmetic.
 */
#include "document_view/model/page_part_plan.h"

#include "document_view/model/document_navigator.h"

#include <QtGlobal>

QSize scaledPixels(QSizeF pageSize, double scale)
{
    return {qMax(1, qRound(pageSize.width() * scale)), qMax(1, qRound(pageSize.height() * scale))};
}

std::optional<PagePartPlan> pagePartPlan(const QRectF& pageRect, const QRectF& visible, double scale)
{
    const QRectF visiblePart = pageRect.intersected(visible);
    if (visiblePart.isEmpty() || !(scale > 0))
        return std::nullopt;
    PagePartPlan plan;
    plan.scale = scale;
    plan.pageImageSize = scaledPixels(pageRect.size(), scale);
    // Aligning rounds outward so that partly covered edge pixels are kept: 10.4 to 20.2 becomes 10
    // to 21. The intersection cuts off what this pushes past the image.
    plan.clip = QRectF((visiblePart.topLeft() - pageRect.topLeft()) * scale, visiblePart.size() * scale)
                    .toAlignedRect()
                    .intersected(QRect(QPoint(0, 0), plan.pageImageSize));
    if (plan.clip.isEmpty())
        return std::nullopt;
    plan.shownRect = QRectF(QPointF(plan.clip.topLeft()) / scale, QSizeF(plan.clip.size()) / scale);
    return plan;
}

std::optional<PagePartPlan> firstPagePartPlan(QSizeF firstPageSize, int pageCount, QSizeF viewSize,
                                              double devicePixelRatio)
{
    if (pageCount < 1 || firstPageSize.isEmpty())
        return std::nullopt;
    // The other pages borrow the first page's size and stay marked as not known.
    QList<PageSizeEntry> pages(pageCount, PageSizeEntry{firstPageSize, false});
    pages[0].known = true;
    DocumentNavigator navigator;
    navigator.setLayout(DocumentLayout(pages));
    navigator.setViewSize(viewSize);
    if (!navigator.showFirstDisplayIfReady(0))
        return std::nullopt;
    return pagePartPlan(navigator.layout().pageRect(0), navigator.visibleArea(), navigator.zoom() * devicePixelRatio);
}
