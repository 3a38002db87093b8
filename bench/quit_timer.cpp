#include "quit_timer.h"

#include "child_process.h"
#include "private_display.h"
#include "process_state.h"
#include "screen_probe.h"
#include "window_close_request.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <csignal>

namespace {
constexpr int kWindowPollMs = 5;
constexpr int kEndPollUs = 500;
constexpr int kBusyWindowMs = 200;

bool allEnded(const QList<pid_t>& processes)
{
    return std::all_of(processes.cbegin(), processes.cend(), process_state::hasEnded);
}

// Whether any of `processes` used more than a third of a core over the last `ms`, given their
// CPU times at the start. The kernel counts CPU time in ticks of 10 ms, so `ms` must span several.
bool anyBusy(const QList<pid_t>& processes, const QList<double>& cpuBeforeMs, int ms)
{
    for (qsizetype i = 0; i < processes.size(); ++i)
        if (cpuBeforeMs[i] >= 0 && process_state::cpuMs(processes[i]) - cpuBeforeMs[i] > ms / 3.0)
            return true;
    return false;
}

// The program's children when the head start is over, and whether one of them was busy during
// its last kBusyWindowMs: drawing, since every other page of the documents takes milliseconds.
QList<pid_t> childrenAfterHeadStart(pid_t program, int headStartMs, bool& busy)
{
    QThread::msleep(qMax(0, headStartMs - kBusyWindowMs));
    const QList<pid_t> children = process_state::children(program);
    QList<double> cpuBeforeMs;
    for (const pid_t child : children)
        cpuBeforeMs << process_state::cpuMs(child);
    QThread::msleep(qMin(headStartMs, kBusyWindowMs));
    busy = anyBusy(children, cpuBeforeMs, qMin(headStartMs, kBusyWindowMs));
    return children;
}

void endLeftovers(const QList<pid_t>& processes)
{
    for (const pid_t process : processes)
        if (!process_state::hasEnded(process))
            kill(process, SIGKILL);
}
}  // namespace

QuitTimer::QuitTimer(PrivateDisplay& display, const QStringList& environment)
    : _display(display),
      _environment(environment)
{}

bool QuitTimer::waitForWindow(ChildProcess& program, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs && program.isRunning()) {
        if (screen_probe::hasViewableWindow(_display.connection()))
            return true;
        QThread::msleep(kWindowPollMs);
    }
    return false;
}

bool QuitTimer::ask(pid_t program, Request request)
{
    if (request == Request::Terminate)
        return kill(program, SIGTERM) == 0;
    return requestWindowClose(_display.connection());
}

QuitTiming QuitTimer::run(const QStringList& command, Request request, int headStartMs, int limitMs)
{
    QuitTiming timing;
    ChildProcess program;
    if (!program.start(command, _environment) || !waitForWindow(program, limitMs))
        return timing;
    const QList<pid_t> children = childrenAfterHeadStart(program.pid(), headStartMs, timing.childBusy);
    timing.children = int(children.size());
    QElapsedTimer clock;
    clock.start();
    timing.asked = ask(program.pid(), request);
    while (timing.asked && clock.elapsed() < limitMs) {
        if (timing.programEndedMs < 0 && !program.isRunning())
            timing.programEndedMs = double(clock.nsecsElapsed()) / 1e6;
        if (timing.programEndedMs >= 0 && allEnded(children)) {
            timing.allEndedMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::usleep(kEndPollUs);
    }
    program.stop();
    endLeftovers(children);
    return timing;
}
