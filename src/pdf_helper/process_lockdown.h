#pragma once

#include "pdf_helper/system_call_filter.h"

#include <QString>
#include <QStringList>

// Locks the helper down for the rest of its run, before it reads any document. In order:
//  - PR_SET_NO_NEW_PRIVS: nothing it does can gain privileges;
//  - every capability given up (dropAllCapabilities), also when the program runs as root;
//  - with `readablePaths`, reading by name confined to the files beneath them and nothing
//    else (Landlock, confineFileReadingTo; where canConfineFileReading);
//  - the seccomp allow list (installSystemCallFilter): without paths every open by name is
//    refused, with them only opens for reading are passed to Landlock.
// From then on the process (every thread of it) can no longer open files by name but as
// above, create, change, rename or remove files, make sockets or connect, start programs or
// processes, or reach into other processes (tracing, their memory, limits, priorities,
// signals to anyone but itself, System V IPC). What the helper needs stays allowed: the
// descriptors it holds or is sent, shared memory, its own threads, clocks, futexes and signals.
// Refused calls fail (EACCES for files and sockets, EPERM for the rest, ENOSYS for calls the
// filter cannot check) rather than ending the process, so a library that tries one fails cleanly.
//
// The descriptors it was not handed are closed before, at its start
// (closeDescriptorsNotHandedOver). None of this can be undone. Everything that must read files
// by name outside the paths has to be done before (warmUpModulesBeforeLockdown).
//
// Returns false, with the reason in `error` when given, when the process could not be locked
// down (it may then be partly locked down: the helper ends). Where the platform has no such
// facility (macOS) it does nothing and returns true.
// `refusals` is for tests (installSystemCallFilter).
bool lockDownProcess(const QStringList& readablePaths, QString* error = nullptr, Refusals refusals = Refusals::Silent);

// The same without paths: no open by name at all.
bool lockDownProcess(QString* error = nullptr);
