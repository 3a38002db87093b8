#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <optional>

// Drag momentum, in logical pixels and milliseconds from any fixed start.
//
// DragVelocity follows the pointer during a drag and gives its speed at release: only the last
// moments count, and a pointer held still before release gives none.
class DragVelocity {
public:
    // Only the pointer's last moments before release count for the speed.
    static constexpr qint64 kSampleMs = 100;
    // A release this long after the last movement is a stop, not a flick.
    static constexpr qint64 kReleaseMs = 50;

    void start(qint64 nowMs, QPointF position);
    void moveTo(qint64 nowMs, QPointF position);
    // Pixels per second at a release at `nowMs`, or nothing.
    std::optional<QPointF> releaseVelocity(qint64 nowMs) const;

private:
    QList<QPair<qint64, QPointF>> _samples;
};

// A glide after a released drag: x(t) = x0 + v0 (c^t − 1) / ln c with the friction c per second,
// so its speed v0 · c^t fades smoothly. It is over once the speed drops below a few pixels per
// second.
class DragGlide {
public:
    // A released drag's speed shrinks by this factor every second.
    static constexpr double kFriction = 1.35e-5;
    // Below this speed (pixels per second) a glide stops.
    static constexpr double kStopSpeed = 20.0;

    // Whether a release at `velocity` glides at all.
    static bool isWorthStarting(QPointF velocity);

    DragGlide(QPointF velocity, qint64 nowMs);
    // The distance travelled since the last step (or the start), in pixels.
    QPointF step(qint64 nowMs);
    bool isOver() const;
    // Whether the glide ends after a step that travelled `travelled` pixels and did or did not
    // move the view: once it is too slow, or against the document's edge with nowhere to go.
    bool endsAfter(QPointF travelled, bool viewMoved) const;
    QPointF velocity() const { return _velocity; }

private:
    QPointF _velocity;
    qint64 _lastMs;
};
