#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A timer on the UI thread that notices how late it fires. Its longest lateness is the longest
// stretch in which the UI thread did not get back to its event loop, whatever kept it busy
// (several queued events in a row count together here).
class UiHeartbeat : public QObject {
public:
    static constexpr int kIntervalMs = 2;

    UiHeartbeat();
    void restart();
    void stop() { _timer.stop(); }
    double longestStallMs() const { return double(_longestLateNs) / 1e6; }

private:
    void beat();

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    qint64 _longestLateNs = 0;
};
