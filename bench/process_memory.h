#pragma once

#include <QtGlobal>
#include <sys/types.h>

// The proportional set size (Pss in /proc/PID/smaps_rollup) of a program and of the processes it
// started, in KiB: what each of them takes, with every page shared between processes divided
// among those that map it, so that the figures add up.
struct ProgramMemory {
    qint64 programKiB = -1;   // −1 when it could not be read
    qint64 childrenKiB = -1;  // −1 when the program had no child process
    int children = 0;

    qint64 totalKiB() const { return programKiB < 0 ? -1 : programKiB + qMax<qint64>(childrenKiB, 0); }
};

// The Pss of one process in KiB; −1 when it cannot be read.
qint64 proportionalSetKiB(pid_t pid);

// The Pss of `pid` and of its child processes.
ProgramMemory programMemory(pid_t pid);
