/*
 * Stacks widgets in a vertical layout with margins of `room`; placeIn measures the content without
 * them and adds them back around the result.
 */
#include "theme/centred_column.h"

#include <QVBoxLayout>

CentredColumn::CentredColumn(int room, QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)), _room(room)
{
    setAttribute(Qt::WA_TranslucentBackground);
    _layout->setContentsMargins(room, room, room, room);
    _layout->setSpacing(0);
}

void CentredColumn::addWidget(QWidget* widget)
{
    _layout->addWidget(widget, 0, Qt::AlignHCenter);
}

void CentredColumn::addGap(int height)
{
    _layout->addSpacing(height);
}

void CentredColumn::placeIn(const QRect& area)
{
    _layout->activate();
    const int naturalWidth = _layout->sizeHint().width() - 2 * _room;
    const int width = qMax(0, qMin(area.width(), naturalWidth));
    // Wrapped text is measured at the width it will get, margins included because the layout
    // counts them.
    const int outerHeight =
        _layout->hasHeightForWidth() ? _layout->totalHeightForWidth(width + 2 * _room) : _layout->sizeHint().height();
    const int height = outerHeight - 2 * _room;
    // Content 140 high in an area 100 high starts 20 above it and ends 20 below.
    const QPoint topLeft(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
    setGeometry(QRect(topLeft, QSize(width, height)).adjusted(-_room, -_room, _room, _room));
}

QRect CentredColumn::contentGeometry() const
{
    return geometry().adjusted(_room, _room, -_room, -_room);
}
