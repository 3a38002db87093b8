#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Tells one version of a file from another: which file it is on its device (a file replaced
// under its name is another one) and its size and modification time (a file rewritten in place
// changes them).
struct FileVersion {
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    bool operator==(const FileVersion&) const = default;

    // The file at `path` now, following links; nullopt when there is none or it cannot be read.
    static std::optional<FileVersion> ofPath(const QString& path);
    // The file open as `descriptor` now.
    static std::optional<FileVersion> ofDescriptor(int descriptor);
};
