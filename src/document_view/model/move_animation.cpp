/*
 * Blends a view move frame by frame: elapsed time becomes an eased fraction, and that one fraction
 * drives both the zoom and the visible centre.
 */
#include "document_view/model/move_animation.h"

#include <algorithm>
#include <cmath>

double easeInOutCubic(double progress)
{
    const double t = std::clamp(progress, 0.0, 1.0);
    if (t < 0.5)
        return 4 * t * t * t;
    // At t = 0.75, fromEnd is 0.5 and the result 0.9375, mirroring 0.0625 at t = 0.25.
    const double fromEnd = 2 - 2 * t;
    return 1 - fromEnd * fromEnd * fromEnd / 2;
}

MoveAnimation::MoveAnimation(const ViewTransform& start, const ViewTransform& target, QSizeF viewSize, int durationMs)
    : _start(start),
      _target(target),
      _viewSize(viewSize),
      _durationMs(std::max(durationMs, 0))
{}

ViewTransform MoveAnimation::transformAt(double elapsedMs) const
{
    // A zero duration is finished from elapsed 0 on, so the division below has a positive divisor.
    if (isFinishedAt(elapsedMs) || !(_start.zoom() > 0) || !(_target.zoom() > 0))
        return _target;
    if (elapsedMs <= 0)
        return _start;
    const double eased = easeInOutCubic(elapsedMs / _durationMs);
    const double zoom = _start.zoom() + (_target.zoom() - _start.zoom()) * eased;
    const QPointF startCentre = _start.visibleCentre(_viewSize);
    const QPointF centre = startCentre + (_target.visibleCentre(_viewSize) - startCentre) * eased;
    return ViewTransform::centredOn(centre, zoom, _viewSize);
}
