#pragma once

#include <QtGlobal>
#include <sys/types.h>

// The resident memory of a running process (VmRSS in /proc/PID/status) in KiB; −1 when it
// cannot be read.
qint64 residentKiB(pid_t pid);
