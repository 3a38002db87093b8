/*
 * Answers the temporary-directory query from Qt's standard paths, without caching.
 */
#include "platform/standard_directories.h"

#include <QStandardPaths>

QString SystemStandardDirectories::temporaryDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}
