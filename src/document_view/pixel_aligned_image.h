#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Draws `image`, made for `target` (in the widget's logical pixels) at device pixel ratio `dpr`:
// pixel for pixel at the device pixel nearest to the target's corner when its size is the
// target's to within a pixel, scaled into the target otherwise. An image for the screen is
// rendered at whole pixels while the page it belongs to lies at fractions of one; scaling it by
// that fraction would filter every pixel, which takes many milliseconds for a screenful and
// blurs what was rendered sharp. `painter` draws untransformed on the widget.
void drawImageInto(QPainter& painter, const QRectF& target, const QImage& image, qreal dpr);

// Where drawImageInto puts every pixel of `image` whole, in the widget's logical pixels: the
// device pixels it covers when drawn pixel for pixel; empty when it is scaled into `target`,
// whose edge pixels are blended with what lies under them.
QRectF wholePixelsOf(const QRectF& target, const QImage& image, qreal dpr);
