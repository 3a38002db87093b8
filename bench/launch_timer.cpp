#include "launch_timer.h"

#include "child_process.h"
#include "private_display.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
// About a 77-pixel square: more than antialiased edges of other content, less than the marker
// at any zoom that fits a page into the window.
constexpr qint64 kMarkerPixels = 6000;
// The top band of the window, as tall as the viewer's toolbar: one flat colour until its icons,
// title and buttons are drawn, a couple of thousand marks after.
constexpr int kToolbarHeight = 52;
constexpr qint64 kToolbarMarks = 300;
// How long after page 1 the toolbar is waited for at most.
constexpr int kToolbarWaitMs = 2000;
constexpr int kPollMs = 5;
constexpr int kMemoryPollMs = 20;
}  // namespace

LaunchTimer::LaunchTimer(PrivateDisplay& display, const QStringList& environment)
    : _display(display),
      _environment(environment),
      _screen(display.connection())
{}

bool LaunchTimer::shows(Until until)
{
    if (until == Until::Window)
        return screen_probe::hasViewableWindow(_display.connection());
    return _screen.markerPixels() >= kMarkerPixels;
}

bool LaunchTimer::showsToolbar()
{
    QRect band = screen_probe::largestViewableWindow(_display.connection());
    band.setHeight(qMin(band.height(), kToolbarHeight));
    return !band.isEmpty() && _screen.marksIn(band) >= kToolbarMarks;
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
    const bool watchToolbar = until == Until::MarkerAndToolbar;
    while (clock.elapsed() < limitMs) {
        if (watchToolbar && timing.toolbarMs < 0 && showsToolbar())
            timing.toolbarMs = double(clock.nsecsElapsed()) / 1e6;
        if (timing.shownMs < 0 && shows(until))
            timing.shownMs = double(clock.nsecsElapsed()) / 1e6;
        if (timing.shownMs >= 0 && (!watchToolbar || timing.toolbarMs >= 0))
            break;
        if (timing.shownMs >= 0 && clock.elapsed() > timing.shownMs + kToolbarWaitMs)
            break;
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
            timing.memory = programMemory(program.pid());
            timing.peakTotalKiB = qMax(timing.peakTotalKiB, timing.memory.totalKiB());
        } while (settling.elapsed() < settleMs);
    }
    program.stop();
    return timing;
}
