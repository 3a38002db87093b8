#pragma once

#include <QByteArray>
#include <QString>

// Rewrites the file at `path` in place with `contents` and then sets its access and modification
// times back to what they were, as some copy and sync tools do: only its status-change time
// tells the versions apart. Waits first, on the clock, until a change of the file would carry a
// later status-change time than the one it has (the system stamps files with a coarse clock).
bool rewriteKeepingTimes(const QString& path, const QByteArray& contents);
