#pragma once

#include <QString>
#include <QStringList>

// Locks the helper down for the rest of its run, before it reads any document: from then on
// the process (every thread of it, and whatever it would start) can no longer open, create,
// rename or remove files by name, make sockets or connect, start programs or processes, or
// reach into other processes (tracing, their memory, signals to anyone but itself). What a
// renderer needs stays allowed: reading, writing, sending and receiving on descriptors it
// already holds or is sent, shared memory (memfd_create, ftruncate, mmap), its own threads,
// clocks, futexes and signals. A call that is refused fails with EACCES or EPERM rather than
// ending the process, so a library that tries one fails cleanly.
//
// On Linux this is PR_SET_NO_NEW_PRIVS and a seccomp filter; it cannot be undone. Everything
// that must read files has to be done before (warmUpEngineBeforeLockdown).
//
// Returns false, with the reason in `error` when given, when the process could not be locked
// down; nothing is then refused. Where the platform has no such facility (macOS) it does
// nothing and returns true.
bool lockDownProcess(QString* error = nullptr);

// The same, except that files beneath `readablePaths` can still be opened by name for
// reading, and nothing else (confineFileReadingTo, where canConfineFileReading). With no
// paths, the lockdown above.
bool lockDownProcess(const QStringList& readablePaths, QString* error = nullptr);
