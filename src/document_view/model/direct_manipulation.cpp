/*
 * Pure calculations that turn a scroll or zoom input into a new transform. Clamping comes last, so
 * a point held under the pointer can still shift at the document's edge; the two wheel helpers
 * only convert a scroll delta into a factor or distance.
 */
#include "document_view/model/direct_manipulation.h"

#include "document_view/model/zoom_metrics.h"

#include <algorithm>
#include <cmath>

ViewTransform scrollBy(const ViewTransform& current, QPointF documentDelta, QSizeF documentSize, QSizeF viewSize,
                       PageAnchor anchor)
{
    // The offset is in screen pixels, so 10 units down at zoom 2 lower it by 20.
    const ViewTransform moved(current.zoom(), current.offset() - documentDelta * current.zoom());
    return clampTransform(moved, documentSize, viewSize, anchor);
}

std::optional<ViewTransform> zoomAboutPoint(const ViewTransform& current, QPointF screenPoint, double factor,
                                            double minimumZoom, QSizeF documentSize, QSizeF viewSize, PageAnchor anchor)
{
    if (!(current.zoom() > 0) || !std::isfinite(factor))
        return std::nullopt;
    const double zoom = std::max(minimumZoom, std::min(current.zoom() * factor, ZoomMetrics::kMaximumZoom));
    // The negated comparison also refuses a NaN zoom, which a NaN minimum would produce.
    if (!(std::abs(zoom - current.zoom()) >= kSmallestZoomChange))
        return std::nullopt;
    const QPointF anchored = current.toDocument(screenPoint);
    const ViewTransform zoomed(zoom, screenPoint - anchored * zoom);
    return clampTransform(zoomed, documentSize, viewSize, anchor);
}

double wheelZoomFactor(QPointF scrollDelta)
{
    // A delta of −120 gives one step and 1.2; +120 gives about 0.83.
    const double steps = -(scrollDelta.x() + scrollDelta.y()) / 120.0;
    return std::pow(1.2, steps);
}

QPointF wheelScrollDistance(QPointF scrollDelta, bool shiftHeld)
{
    if (shiftHeld && scrollDelta.x() == 0)
        return QPointF(scrollDelta.y(), 0) * kWheelScrollFactor;
    return scrollDelta * kWheelScrollFactor;
}
