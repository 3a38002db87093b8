/*
 * Estimates the pointer's speed from recent drag samples and lets a speed fade out as a glide. A
 * velocity from DragVelocity can start a DragGlide; step then advances it, and isOver and
 * endsAfter judge the speed that the last step left.
 */
#include "document_view/model/drag_glide.h"

#include <cmath>

namespace {
double speedOf(QPointF velocity)
{
    return std::hypot(velocity.x(), velocity.y());
}
}  // namespace

void DragVelocity::start(qint64 nowMs, QPointF position)
{
    _samples = {{nowMs, position}};
}

void DragVelocity::moveTo(qint64 nowMs, QPointF position)
{
    _samples.append({nowMs, position});
    // The last two samples stay however old they are, so a slow drag can still give a velocity.
    while (_samples.size() > 2 && nowMs - _samples.first().first > kSampleMs)
        _samples.removeFirst();
}

std::optional<QPointF> DragVelocity::releaseVelocity(qint64 nowMs) const
{
    if (_samples.size() < 2)
        return std::nullopt;
    const auto& first = _samples.first();
    const auto& last = _samples.last();
    const qint64 spanMs = last.first - first.first;
    // Samples sharing one timestamp would otherwise divide by zero below.
    if (spanMs <= 0 || nowMs - last.first >= kReleaseMs)
        return std::nullopt;
    // 60 pixels over 80 ms give 750 pixels per second.
    return (last.second - first.second) * (1000.0 / double(spanMs));
}

bool DragGlide::isWorthStarting(QPointF velocity)
{
    return speedOf(velocity) >= kStopSpeed;
}

DragGlide::DragGlide(QPointF velocity, qint64 nowMs) : _velocity(velocity), _lastMs(nowMs)
{}

QPointF DragGlide::step(qint64 nowMs)
{
    const double seconds = double(nowMs - _lastMs) / 1000.0;
    _lastMs = nowMs;
    const double decay = std::pow(kFriction, seconds);
    // Integrates the fading speed over the step, so the total does not depend on the frame rate.
    // From 1000 pixels per second a glide covers at most about 89 pixels.
    const QPointF travelled = _velocity * ((decay - 1) / std::log(kFriction));
    _velocity *= decay;
    return travelled;
}

bool DragGlide::isOver() const
{
    return speedOf(_velocity) < kStopSpeed;
}

bool DragGlide::endsAfter(QPointF travelled, bool viewMoved) const
{
    // A step too short to move the view by a visible amount is no sign of an edge.
    const bool againstEdge = !viewMoved && speedOf(travelled) > 0.01;
    return againstEdge || isOver();
}
