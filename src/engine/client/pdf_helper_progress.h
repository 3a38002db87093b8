#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <sys/types.h>

// What the system says of a helper process at one moment: whether it is running (or ready to
// run), and the processor time its threads have used, in clock ticks.
struct PdfHelperActivity {
    bool running = false;
    qint64 cpuTicks = 0;
    bool operator==(const PdfHelperActivity&) const = default;
};

// The activity in the text of /proc/PID/stat; nullopt when it does not read as one.
std::optional<PdfHelperActivity> parseProcessStat(const QByteArray& stat);
// The activity of process `pid` now; nullopt where the system does not say (not Linux, or the
// process is gone).
std::optional<PdfHelperActivity> readHelperActivity(pid_t pid);

// Tells a helper that works on a request from one that is hung: a helper that has neither been
// running nor used processor time for `hungAfterMs` while a request waits on it is stopped,
// deadlocked or blocked for good. A helper whose activity cannot be read is never taken as hung.
// Plain values, time passed in (milliseconds from any fixed start).
class PdfHelperProgressWatch {
public:
    static constexpr qint64 kHungAfterMs = 1000;

    explicit PdfHelperProgressWatch(qint64 startMs = 0, qint64 hungAfterMs = kHungAfterMs)
        : _hungAfterMs(hungAfterMs),
          _progressMs(startMs)
    {}

    // A look at the helper's activity at `nowMs`; true once it counts as hung.
    bool looksHung(const std::optional<PdfHelperActivity>& activity, qint64 nowMs);

private:
    qint64 _hungAfterMs;
    qint64 _progressMs;               // when it last ran or used processor time
    std::optional<qint64> _cpuTicks;  // the processor time seen last
};
