/*
 * Draws an image unscaled when it matches its target in device pixels, and reports the area so
 * covered; both functions use the same size test and corner rounding, so their results agree.
 */
#include "document_view/pixel_aligned_image.h"

#include <QTransform>
#include <QtMath>

namespace {
bool isMadeFor(const QRectF& target, const QImage& image, qreal dpr)
{
    // At ratio 1.5, a target 100 wide is 150 device pixels, so widths from 149 to 151 pass.
    const QSizeF devicePixels = target.size() * dpr;
    return dpr > 0 && qAbs(devicePixels.width() - image.width()) <= 1.0
           && qAbs(devicePixels.height() - image.height()) <= 1.0;
}

QPoint deviceCorner(const QRectF& target, qreal dpr)
{
    return QPoint(qRound(target.x() * dpr), qRound(target.y() * dpr));
}
}  // namespace

void drawImageInto(QPainter& painter, const QRectF& target, const QImage& image, qreal dpr)
{
    if (!isMadeFor(target, image, dpr)) {
        painter.drawImage(target, image);
        return;
    }
    painter.save();
    // Makes one painter unit one device pixel, the unit deviceCorner() returns.
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr), true);
    painter.drawImage(deviceCorner(target, dpr), image);
    painter.restore();
}

QRectF wholePixelsOf(const QRectF& target, const QImage& image, qreal dpr)
{
    if (image.isNull() || !isMadeFor(target, image, dpr))
        return {};
    const QPointF corner = QPointF(deviceCorner(target, dpr)) / dpr;
    return QRectF(corner, QSizeF(image.size()) / dpr);
}
