#pragma once

#include <QByteArray>
#include <QString>

// Files whose names are not valid UTF-8, made and cleaned up with their exact bytes (the
// toolkit's own file classes turn such a name into another one; platform/native_path.h).

// Renames the file at `path` to `name` (bytes) in the same folder; the new path, read without
// loss, or an empty one when the rename failed.
QString renameToBytes(const QString& path, const QByteArray& name);

// Writes `contents` as the whole of the file at `path`, in place when there is one.
bool writeFileBytes(const QString& path, const QByteArray& contents);

// Removes the folder `path` with everything in it, whatever the names.
bool removeTree(const QString& path);
