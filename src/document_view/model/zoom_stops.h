#pragma once

#include "document_view/model/zoom_metrics.h"

#include <QList>
#include <cmath>

// Two zooms closer than this count as the same stop.
constexpr double kZoomStopTolerance = 0.01;

inline bool isAlmostEqualZoom(double a, double b)
{
    return std::abs(a - b) < kZoomStopTolerance;
}

// The zooms that the zoom-in and zoom-out steps move between. Built from the metrics: the cover
// zoom and the page-fit zoom, doublings up to 8, halvings down to the minimum zoom, and the
// minimum zoom itself. The list is kept in the order it is built and scanned in that order.
class ZoomStops {
public:
    ZoomStops() = default;
    explicit ZoomStops(const ZoomMetrics& metrics);

    const QList<double>& stops() const { return _stops; }

    // The first stop, from the front, at least 0.01 above `zoom`; the last stop when there is none.
    double stepIn(double zoom) const;
    // The first stop, from the back, at least 0.01 below `zoom`; the first stop when there is none.
    double stepOut(double zoom) const;

private:
    QList<double> _stops;
};
