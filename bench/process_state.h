#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <sys/types.h>

// What /proc tells about other processes.
namespace process_state {

// The processes whose parent is `pid` now.
QList<pid_t> children(pid_t pid);

// Whether the process has ended: it is gone, or it is a zombie that only waits to be reaped.
bool hasEnded(pid_t pid);

// CPU time the process has used so far, its own threads only; −1 when it cannot be read.
double cpuMs(pid_t pid);

// CPU time of the children of `pid` that have ended and been waited for, all threads of each;
// −1 when it cannot be read.
double reapedChildrenCpuMs(pid_t pid);

// CPU time of all threads of `pid` now running, in nanosecond steps where the system counts them
// per thread; −1 when it cannot be read.
double threadsCpuMs(pid_t pid);

// One thread of a process and the CPU time it has used so far.
struct ThreadTime {
    pid_t process = 0;
    pid_t thread = 0;
    QByteArray name;  // as the system knows it (/proc/PID/task/TID/comm)
    double cpuMs = 0;
};

// Every thread of `pid` now running, with its CPU time in nanosecond steps.
QList<ThreadTime> threadTimes(pid_t pid);

// The CPU time of every process this process started, since each started: the ones that run now
// (and zombies), all threads of each, and the ones already waited for.
double childrenCpuMs();

// `ownMs`, this process's CPU time (all its threads), with childrenCpuMs().
double ownAndChildrenCpuMs(double ownMs);

}  // namespace process_state
