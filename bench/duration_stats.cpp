/*
 * Turns nanosecond samples into the report's millisecond figures: percentiles from a sorted copy,
 * which leaves the samples in their order, the maximum and the count over a limit.
 */
#include "duration_stats.h"

#include <algorithm>
#include <cmath>

double DurationStats::percentileMs(double p) const
{
    if (_samples.isEmpty())
        return 0;
    QList<qint64> sorted = _samples;
    std::sort(sorted.begin(), sorted.end());
    // Of 20 samples, p = 99 gives rank 20, the largest, and p = 50 gives rank 10, the lower of the
    // two middle ones.
    const auto rank = static_cast<qsizetype>(std::ceil(p / 100.0 * double(sorted.size())));
    return double(sorted[std::clamp<qsizetype>(rank - 1, 0, sorted.size() - 1)]) / 1e6;
}

double DurationStats::maxMs() const
{
    return _samples.isEmpty() ? 0 : double(*std::max_element(_samples.begin(), _samples.end())) / 1e6;
}

qsizetype DurationStats::countAboveMs(double milliseconds) const
{
    const auto limit = static_cast<qint64>(milliseconds * 1e6);
    return std::count_if(_samples.begin(), _samples.end(), [limit](qint64 sample) { return sample > limit; });
}

double DurationStats::medianOfMs(const QList<double>& milliseconds)
{
    DurationStats stats;
    for (double value : milliseconds)
        stats.add(qint64(value * 1e6));
    return stats.isEmpty() ? -1 : stats.medianMs();
}
