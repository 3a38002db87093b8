#include "launch_timer.h"

#include "child_process.h"
#include "private_display.h"
#include "process_memory.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
// About a 77-pixel square: more than antialiased edges of other content, less than the marker
// at any zoom that fits a page into the window.
constexpr qint64 kMarkerPixels = 6000;
constexpr int kPollMs = 5;
constexpr int kMemoryPollMs = 20;
}  // namespace

LaunchTimer::LaunchTimer(PrivateDisplay& display, const QStringList& environment)
    : _display(display), _environment(environment), _screen(display.connection())
{
}

bool LaunchTimer::shows(Until until)
{
    if (until == Until::Window)
        return screen_probe::hasViewableWindow(_display.connection());
    return _screen.markerPixels() >= kMarkerPixels;
}

LaunchTiming LaunchTimer::run(const QStringList& command, int limitMs, Until until, int settleMs)
{
    LaunchTiming timing;
    ChildProcess program;
    QElapsedTimer clock;
    clock.start();
    if (!program.start(command, _environment)) {
        timing.exitedEarly = true;
        return timing;
    }
    while (clock.elapsed() < limitMs) {
        if (shows(until)) {
            timing.shownMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        if (!program.isRunning()) {
            timing.exitedEarly = true;
            break;
        }
        QThread::msleep(kPollMs);
    }
    if (timing.shownMs >= 0 && settleMs >= 0) {
        QElapsedTimer settling;
        settling.start();
        do {
            QThread::msleep(kMemoryPollMs);
            timing.residentKiB = residentKiB(program.pid());
            timing.peakResidentKiB = qMax(timing.peakResidentKiB, timing.residentKiB);
        } while (settling.elapsed() < settleMs);
    }
    program.stop();
    return timing;
}
