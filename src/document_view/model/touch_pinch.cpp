/*
 * Reduces touch points to a centre and a spread, then compares two such readings to get one step
 * of panning and zooming.
 */
#include "document_view/model/touch_pinch.h"

#include <cmath>

FingerSpread FingerSpread::of(const QList<QPointF>& points)
{
    FingerSpread fingers;
    fingers.count = static_cast<int>(points.size());
    if (points.isEmpty())
        return fingers;
    for (const QPointF& point : points)
        fingers.centre += point;
    fingers.centre /= fingers.count;
    // Needs the finished centre, hence a second pass: fingers at (0, 0) and (6, 8) have centre (3,
    // 4) and spread 5.
    for (const QPointF& point : points)
        fingers.spread += std::hypot(point.x() - fingers.centre.x(), point.y() - fingers.centre.y());
    fingers.spread /= fingers.count;
    return fingers;
}

PinchStep PinchStep::between(const FingerSpread& before, const FingerSpread& now)
{
    PinchStep step;
    // Both readings need the same finger count, since a lifted finger moves the centre by itself.
    step.pan = now.centre - before.centre;
    // Fingers on one spot have no spread to compare: they pan only.
    if (before.spread > 0 && now.spread > 0)
        step.zoomFactor = now.spread / before.spread;
    return step;
}
