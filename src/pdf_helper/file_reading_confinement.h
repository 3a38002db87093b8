#pragma once

#include <QString>
#include <QStringList>

// Confines, for the rest of the run, what the process reaches by name in the file system to
// reading files beneath `paths` (folders, or single files): no other file or folder can be
// opened, and nothing anywhere can be written, made, renamed or removed. Descriptors opened
// before keep what they allow. This is Linux's Landlock; it binds the calling thread and the
// threads and processes it starts later, so it refuses to confine a process that runs other
// threads already. A path that does not exist is left out. The kernel asks that the process
// can no longer gain privileges first (PR_SET_NO_NEW_PRIVS, which lockDownProcess sets).
//
// Returns false, with the reason in `error` when given, when nothing was confined.
bool confineFileReadingTo(const QStringList& paths, QString* error = nullptr);

// Whether this kernel can confine reading so.
bool kernelConfinesFileReading();

// Whether this process can be confined so now: the kernel can, and it is a single thread.
bool canConfineFileReading();
