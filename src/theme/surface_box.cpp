/*
 * Paints a filled, optionally bordered shape and leaves its shadows to a separate layer, because a
 * widget cannot paint outside its own rectangle. shapeRect and effectiveRadius feed both
 * paintEvent and the layer's callback, so a setter that changes the shape or radius must repaint
 * both. The layer is created once shadows are first set.
 */
#include "theme/surface_box.h"

#include "theme/accessible_role.h"
#include "theme/overflow_layer.h"

#include <QPainter>
#include <QPainterPath>

SurfaceBox::SurfaceBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::Grouping);
}

void SurfaceBox::setShape(Shape shape)
{
    _shape = shape;
    update();
    if (_shadowLayer)
        _shadowLayer->update();
}

void SurfaceBox::setFill(const QColor& fill)
{
    if (fill == _fill)
        return;
    _fill = fill;
    update();
}

void SurfaceBox::setCornerRadius(qreal radius)
{
    _cornerRadius = radius;
    update();
    if (_shadowLayer)
        _shadowLayer->update();
}

void SurfaceBox::setBorder(const QColor& color, qreal width)
{
    _borderColor = color;
    // A negative width counts as no border. The shadow layer needs no repaint, as the border never
    // changes the outline.
    _borderWidth = qMax<qreal>(0, width);
    update();
}

void SurfaceBox::setShadows(const QList<BoxShadow>& shadows)
{
    // Avoids creating a layer for a box that has never had shadows.
    if (shadows.isEmpty() && !_shadowLayer && _shadows.isEmpty())
        return;
    _shadows = shadows;
    if (!_shadowLayer) {
        // The callback reads the members when it paints, so later changes need only an update, not
        // a new layer.
        _shadowLayer = new OverflowLayer(this, OverflowLayer::Stacking::BelowHost, [this](QPainter& painter) {
            paintBoxShadows(painter, shapeRect(), effectiveRadius(), _shadows);
        });
    }
    _shadowLayer->setOverhang(shadowExtent(_shadows));
    _shadowLayer->update();
}

QRectF SurfaceBox::shapeRect() const
{
    const QRectF whole(rect());
    if (_shape == Shape::RoundedRect)
        return whole;
    const qreal side = qMin(whole.width(), whole.height());
    return QRectF(whole.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

// A radius beyond half the shorter side is cut: 30 on a 100 × 20 box becomes 10.
qreal SurfaceBox::effectiveRadius() const
{
    const QRectF shape = shapeRect();
    const qreal half = qMin(shape.width(), shape.height()) / 2;
    return _shape == Shape::Circle ? half : qMin(_cornerRadius, half);
}

void SurfaceBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF shape = shapeRect();
    const qreal radius = effectiveRadius();
    QPainterPath outer;
    outer.addRoundedRect(shape, radius, radius);
    if (_borderWidth > 0 && _borderColor.alpha() > 0) {
        // The border lies inside the edge: fill the whole shape with it, then the inside.
        const QRectF inner = shape.adjusted(_borderWidth, _borderWidth, -_borderWidth, -_borderWidth);
        // Reducing the radius by the border width keeps the ring evenly thick around corners: 8
        // with a border of 2 gives 6.
        const qreal innerRadius = qMax<qreal>(0, radius - _borderWidth);
        QPainterPath innerPath;
        innerPath.addRoundedRect(inner, innerRadius, innerRadius);
        painter.setBrush(_borderColor);
        // Only the ring is painted, so a translucent fill does not mix with the border colour.
        painter.drawPath(outer.subtracted(innerPath));
        painter.setBrush(_fill);
        painter.drawPath(innerPath);
    } else {
        painter.setBrush(_fill);
        painter.drawPath(outer);
    }
}
