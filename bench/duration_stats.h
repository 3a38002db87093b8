#pragma once

#include <QList>
#include <QtGlobal>

// A set of measured durations in nanoseconds, with the figures the report prints.
class DurationStats {
public:
    void add(qint64 nanoseconds) { _samples.append(nanoseconds); }
    void clear() { _samples.clear(); }

    qsizetype count() const { return _samples.size(); }
    bool isEmpty() const { return _samples.isEmpty(); }
    // Nearest-rank percentile (0 < p ≤ 100) in milliseconds; 0 when there are no samples.
    double percentileMs(double p) const;
    double medianMs() const { return percentileMs(50); }
    double maxMs() const;
    qsizetype countAboveMs(double milliseconds) const;

    // The median of durations given in milliseconds; -1 for none.
    static double medianOfMs(const QList<double>& milliseconds);
    // numerator / denominator when both are known (above 0); -1 otherwise.
    static double ratioOf(double numerator, double denominator)
    {
        return numerator > 0 && denominator > 0 ? numerator / denominator : -1;
    }

private:
    QList<qint64> _samples;
};
