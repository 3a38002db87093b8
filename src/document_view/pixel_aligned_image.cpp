/*
 * Compares the image's size with the target's in device pixels, then either undoes the painter's
 * ratio or lets it scale.
 */
#include "document_view/pixel_aligned_image.h"

#include <QTransform>
#include <QtMath>

void drawImageInto(QPainter& painter, const QRectF& target, const QImage& image, qreal dpr)
{
    const QSizeF devicePixels = target.size() * dpr;
    const bool madeForTarget =
        qAbs(devicePixels.width() - image.width()) <= 1.0 && qAbs(devicePixels.height() - image.height()) <= 1.0;
    // The ratio test keeps zero from the division below.
    if (!madeForTarget || !(dpr > 0)) {
        painter.drawImage(target, image);
        return;
    }
    painter.save();
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr), true);
    // At ratio 1.5, x 10.5 becomes 15.75 and rounds to 16.
    painter.drawImage(QPoint(qRound(target.x() * dpr), qRound(target.y() * dpr)), image);
    painter.restore();
}
