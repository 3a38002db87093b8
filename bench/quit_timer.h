#pragma once

#include <QStringList>
#include <sys/types.h>

class ChildProcess;
class PrivateDisplay;

// What one quit showed. Times are milliseconds from the moment the program was asked to end.
struct QuitTiming {
    bool asked = false;          // the window came up and the request went out
    double programEndedMs = -1;  // −1 when the program did not end in time
    double allEndedMs = -1;      // the program and every child process it had when asked
    int children = 0;            // child processes it had when asked (its engine helper)
    bool childBusy = false;      // a child was busy just before: it was drawing
};

// Starts a program on a private display, waits until its window is up and a while more, asks it
// to end and times until it and its child processes have ended.
class QuitTimer {
public:
    enum class Request {
        CloseWindow,  // what a window manager sends when the window's close button is clicked
        Terminate,    // SIGTERM to the program alone, as `kill` sends it
    };

    QuitTimer(PrivateDisplay& display, const QStringList& environment);

    // `headStartMs` after the window came up the program is asked to end; whatever is left of it
    // after `limitMs` is ended.
    QuitTiming run(const QStringList& command, Request request, int headStartMs, int limitMs);

private:
    bool waitForWindow(ChildProcess& program, int limitMs);
    bool ask(pid_t program, Request request);

    PrivateDisplay& _display;
    QStringList _environment;
};
