#pragma once

#include "process_memory.h"
#include "screen_probe.h"

#include <QStringList>

class PrivateDisplay;

// What one launch showed. Times are milliseconds from the moment the process was started.
struct LaunchTiming {
    double shownMs = -1;       // the awaited sight was on screen; −1 when it never came
    double toolbarMs = -1;     // the toolbar's controls were on screen too, when watched for
    ProgramMemory memory;      // the Pss of the program and its helper a while later, when asked for
    qint64 peakTotalKiB = -1;  // the most Pss of both together seen until then
    bool exitedEarly = false;  // the program ended before it showed anything
};

// Starts a program on a private display and watches the screen until it shows what is
// awaited: the red marker laid over page 1, that and the viewer's toolbar with its controls
// drawn, or just a window.
class LaunchTimer {
public:
    enum class Until { Marker, MarkerAndToolbar, Window };

    LaunchTimer(PrivateDisplay& display, const QStringList& environment);

    // Ends the program after it was seen, or after `limitMs`. With `settleMs` ≥ 0 its memory and
    // its helper's are read that long after it was seen, and watched for their peak until then.
    LaunchTiming run(const QStringList& command, int limitMs, Until until = Until::Marker, int settleMs = -1);

private:
    bool shows(Until until);
    bool showsToolbar();

    PrivateDisplay& _display;
    QStringList _environment;
    ScreenReader _screen;
};
