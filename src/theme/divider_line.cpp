/*
 * Fixes the line's thickness in one direction and fills the whole widget with one colour when
 * painted.
 */
#include "theme/divider_line.h"

#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, int length, QWidget* parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(kThickness);
        // Without a positive length, the long side is left to the layout or the caller.
        if (length > 0)
            setFixedWidth(length);
    } else {
        setFixedWidth(kThickness);
        if (length > 0)
            setFixedHeight(length);
    }
}

void DividerLine::setColor(const QColor& color)
{
    // An unchanged colour causes no repaint.
    if (color == _color)
        return;
    _color = color;
    update();
}

void DividerLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), _color);
}
