/*
 * Turns the gaps between timer beats into a longest lateness, counted from restart().
 */
#include "ui_heartbeat.h"

#include <algorithm>

UiHeartbeat::UiHeartbeat()
{
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(kIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &UiHeartbeat::beat);
}

void UiHeartbeat::restart()
{
    _longestLateNs = 0;
    _clock.start();
    _lastNs = 0;
    _timer.start();
}

void UiHeartbeat::beat()
{
    const qint64 now = _clock.nsecsElapsed();
    // A gap of 10 ms at the 2 ms interval counts as 8 ms late.
    _longestLateNs = std::max(_longestLateNs, now - _lastNs - qint64(kIntervalMs) * 1000000);
    _lastNs = now;
}
