#pragma once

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

}  // namespace process_state
