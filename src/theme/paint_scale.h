#pragma once

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

// Device pixels per logical pixel for what `painter` draws now: the device's pixel ratio
// times the scale of the painter's transform. Pictures made at this scale stay crisp.
inline qreal devicePixelScale(const QPainter& painter)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    const qreal scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    return dpr * (scale > 0 ? scale : 1.0);
}
