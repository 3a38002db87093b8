#pragma once

#include <QRectF>

class QPainter;

// The shadow under every page: its rectangle moved by (2, 2), grown by 2 on every side,
// black at 54 % and blurred with radius 4. Painted from one small blurred picture cut into
// nine pieces, so a page of any size and zoom costs the same.
void paintPageShadow(QPainter& painter, const QRectF& pageOnScreen);
