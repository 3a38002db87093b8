#pragma once

#include <QFile>
#include <QString>
#include <cstdio>
#include <memory>

// Opens `path` for reading only when it is a regular, readable file. Folders, pipes,
// devices and sockets are refused without waiting on them: the file is opened
// non-blocking and checked before anything reads from it. Null when refused.
std::unique_ptr<QFile> openRegularFileForReading(const QString& path);

// Opens the same file as `opened` (same path, same file on disk) once more as a stdio
// stream with its own read position, for a second reader. Null when the path no longer
// names that file.
std::FILE* reopenAsStream(const QString& path, const QFile& opened);
