#pragma once

// Where the engine's page images hold ink: generated pages are black text on white, so a
// dark pixel is text.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace page_ink {

inline bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

inline int darkPixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isDark(image.pixel(x, y));
    return count;
}

// The smallest rectangle holding every dark pixel; invalid when there is none.
inline QRect darkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// An area in points in the pixels of a page image drawn at `scale` pixels per point.
inline QRect toPixels(const QRectF& points, qreal scale)
{
    return QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

// A band given on the unturned page (W x H, top-left origin) where it lies once the
// page is turned clockwise by `rotation`.
inline QRectF turned(const QRectF& band, QSizeF page, int rotation)
{
    const qreal w = page.width();
    const qreal h = page.height();
    switch (rotation) {
    case 90:
        return QRectF(h - band.bottom(), band.left(), band.height(), band.width());
    case 180:
        return QRectF(w - band.right(), h - band.bottom(), band.width(), band.height());
    case 270:
        return QRectF(band.top(), w - band.right(), band.height(), band.width());
    default:
        return band;
    }
}

}  // namespace page_ink
