#pragma once

#include <QString>
#include <QStringList>

// The helper's seccomp filter (Linux): an allow list. Every system call it does not name is
// refused with EPERM, including any a newer kernel adds; what the helper is allowed is what a
// renderer needs: its memory, the descriptors it holds (reading, writing, sending and receiving
// them over its socket), shared memory for page images, time, futexes, its own threads and
// signals to itself. Calls that could reach another process are allowed only on the helper
// itself (prlimit64, get/setpriority, the sched_* calls, kill and tgkill), fcntl and ioctl only
// with the commands the helper uses; System V IPC, sockets, programs, tracing and changes to the
// file system are refused. The list, with why each is there, is in system_call_filter.cpp and
// docs/architecture.md.
//
// Looking up names: with FileNames::Refused, every open by name fails with EACCES; with
// FileNames::ReadOnly, opens for reading only are passed to the kernel (where Landlock confines
// them) and every other open fails with EACCES. stat by name is answered the same way: it
// succeeds exactly where opening the name for reading would; access, readlink and open with
// O_PATH are refused. A call the filter cannot check because it passes its arguments in memory
// (clone3, statx, openat2) is answered as missing (ENOSYS), which the C library and Qt take as
// the cue to use the older call the filter can check.
//
// Once installed it holds for every thread of the process and cannot be undone. It needs
// PR_SET_NO_NEW_PRIVS first. Returns false, with the reason in `error`, when nothing was
// installed.
//
// With Refusals::Counted every refusal is answered the same way but passes through the
// process's SIGSYS handler, which counts it (refusedSystemCalls): for tests and for finding
// what a new version of a library needs. With Refusals::Ending the first refusal ends the
// process instead, after a line on the error output naming the call: for tests of the whole
// helper, which see it replaced. The helper itself uses Refusals::Silent.
enum class FileNames { Refused, ReadOnly };
enum class Refusals { Silent, Counted, Ending };
bool installSystemCallFilter(FileNames names, QString* error, Refusals refusals = Refusals::Silent);

// Each system call refused since a filter with Refusals::Counted was installed, by name, with
// how many times ("socket 2"); calls answered as missing (ENOSYS) are left out, being the cue
// for an older call. Empty with Refusals::Silent.
QStringList refusedSystemCalls();
