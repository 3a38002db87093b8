#pragma once

#include <QFile>
#include <QString>
#include <memory>

// Opens `path` for reading only when it is a regular, readable file. Folders, pipes,
// devices and sockets are refused without waiting on them: the file is opened
// non-blocking and checked before anything reads from it. Null when refused.
std::unique_ptr<QFile> openRegularFileForReading(const QString& path);
