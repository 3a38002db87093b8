#include "document_view/page_shadow.h"

#include "theme/shadow.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

const BoxShadow& pageShadow()
{
    static const BoxShadow shadow{QColor::fromRgba(0x8A000000), QPointF(2, 2), 4, 2};
    return shadow;
}

// How far the blurred edge reaches on each side of the grown rectangle, in logical pixels.
int blurReach()
{
    return static_cast<int>(std::ceil(3 * pageShadow().blurSigma())) + 1;
}

// The shadow of a square of side 2 × reach, drawn with the square's top-left at
// (reach, reach): corners, edges and the middle can be cut out of it.
const QImage& ninePatch(qreal dpr)
{
    static QImage image;
    static qreal madeFor = 0;
    if (madeFor != dpr) {
        const int reach = blurReach();
        const int side = 4 * reach;
        image = QImage(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        BoxShadow shadow = pageShadow();
        shadow.offset = QPointF(0, 0);
        shadow.spreadRadius = 0;
        paintBoxShadow(painter, QRectF(reach, reach, 2 * reach, 2 * reach), 0, shadow);
        madeFor = dpr;
    }
    return image;
}

}  // namespace

void paintPageShadow(QPainter& painter, const QRectF& pageOnScreen)
{
    const BoxShadow& shadow = pageShadow();
    const QRectF shape =
        pageOnScreen.translated(shadow.offset)
            .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius, shadow.spreadRadius);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage& patch = ninePatch(dpr);
    const qreal r = blurReach();
    const qreal p = patch.width() / dpr;  // 4r

    // Source pieces in logical pixels of the patch: [0, 2r) holds the blurred band of an
    // edge, a one-pixel strip around 2r is flat shadow that is stretched along the edges.
    const QRectF outer = shape.adjusted(-r, -r, r, r);
    const qreal xd[] = {outer.left(), shape.left() + r, shape.right() - r, outer.right()};
    const qreal yd[] = {outer.top(), shape.top() + r, shape.bottom() - r, outer.bottom()};
    if (xd[2] < xd[1] || yd[2] < yd[1]) {
        // Too small to cut: the shadow of a tiny page, painted directly.
        paintBoxShadow(painter, pageOnScreen, 0, shadow);
        return;
    }
    const qreal srcA[] = {0, 2 * r - 0.5, 2 * r + 0.5};
    const qreal srcB[] = {2 * r - 0.5, 2 * r + 0.5, p};
    // The pieces are stretched along one axis only, so smoothing buys nothing here.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;  // the page itself covers the middle
            const QRectF target(QPointF(xd[column], yd[row]), QPointF(xd[column + 1], yd[row + 1]));
            const QRectF source(QPointF(srcA[column] * dpr, srcA[row] * dpr),
                                QPointF(srcB[column] * dpr, srcB[row] * dpr));
            if (target.isEmpty())
                continue;
            painter.drawImage(target, patch, source);
        }
    }
    painter.restore();
}
