/*
 * Builds the list of zooms that stepping moves between, then searches it from either end.
 * Construction starts from the cover and page-fit zooms, doubles the larger up to the maximum,
 * then extends the list downwards to the minimum zoom. The tolerance keeps near-equal zooms from
 * becoming separate steps.
 */
#include "document_view/model/zoom_stops.h"

#include <cmath>

namespace {
// Below this the doublings would take too many steps to reach 8, so 1.0 stands in for them.
constexpr double kSmallestDoublingStart = 1.0 / 128;
// Halving below the first stop stops after this many steps whatever the minimum zoom is.
constexpr int kMaximumHalvings = 64;
}  // namespace

ZoomStops::ZoomStops(const ZoomMetrics& metrics)
{
    const double maximum = ZoomMetrics::kMaximumZoom;
    double s = metrics.coverZoom();
    if (const std::optional<double> pageFit = metrics.pageFitZoom(); pageFit && !isAlmostEqualZoom(*pageFit, s)) {
        if (s <= *pageFit) {
            _stops.append(s);
            s = *pageFit;
        } else {
            _stops.append(*pageFit);
        }
    }

    // Written as a negation so that a NaN zoom also takes this branch.
    if (!(s >= kSmallestDoublingStart)) {
        _stops.append(1.0);
    } else {
        // Cover 1.2 and page fit 0.5 give 0.5, 1.2, 2.4, 4.8 and 8; the next doubling, 9.6, is
        // past the maximum.
        for (; s < maximum; s *= 2)
            _stops.append(s);
        if (_stops.isEmpty() || !isAlmostEqualZoom(_stops.last(), maximum))
            _stops.append(maximum);
    }

    const double minimum = metrics.minimumZoom();
    // Halving could never reach a minimum of 0, and a NaN or infinite one is no usable stop.
    if (!(minimum > 0) || !std::isfinite(minimum))
        return;
    double v = _stops.first();
    for (int halvings = 0; minimum < v && halvings < kMaximumHalvings; ++halvings) {
        v /= 2;
        _stops.prepend(v);
    }
    if (!isAlmostEqualZoom(v, minimum))
        _stops.prepend(minimum);
}

double ZoomStops::stepIn(double zoom) const
{
    for (double stop : _stops) {
        // From 1.195 the stop at 1.2 is too close to count, so the step goes on to 2.4 instead of
        // barely moving.
        if (stop - zoom >= kZoomStopTolerance)
            return stop;
    }
    return _stops.isEmpty() ? zoom : _stops.last();
}

double ZoomStops::stepOut(double zoom) const
{
    for (auto it = _stops.crbegin(); it != _stops.crend(); ++it) {
        if (zoom - *it >= kZoomStopTolerance)
            return *it;
    }
    return _stops.isEmpty() ? zoom : _stops.first();
}
