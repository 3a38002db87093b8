/*
 * Paints one named icon in one colour across the whole widget; its fixed size policy makes layouts
 * take the size from sizeHint(), so setIcon() tells the layout about a changed size, while a new
 * name or colour needs only a repaint.
 */
#include "theme/material_icon_view.h"

#include "theme/accessible_role.h"
#include "theme/material_icon.h"

#include <QPainter>
#include <cmath>

MaterialIconView::MaterialIconView(const QString& name, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent),
      _name(name),
      _size(size),
      _color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(name);
}

void MaterialIconView::setIcon(const QString& name, qreal size, const QColor& color)
{
    const bool resized = size != _size;
    _name = name;
    _size = size;
    _color = color;
    setAccessibleName(name);
    if (resized)
        updateGeometry();
    update();
}

QSize MaterialIconView::sizeHint() const
{
    // Rounded up so a fractional size is not cut off: 18.5 gives 19 by 19.
    const int side = static_cast<int>(std::ceil(_size));
    return QSize(side, side);
}

void MaterialIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MaterialIcon::paint(painter, QRectF(rect()), _name, _color);
}
