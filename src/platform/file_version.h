#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Tells one version of a file from another: which file it is on its device (a file replaced
// under its name is another one), its size and modification time (a file rewritten in place
// changes them), and its status-change time. A copy or sync tool may write a file anew with the
// same size and set its modification time back; the status-change time cannot be set, and every
// write and every change of the times moves it.
struct FileVersion {
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    qint64 statusChangedNs = -1;
    bool operator==(const FileVersion&) const = default;

    // The file at `path` now, following links; nullopt when there is none or it cannot be read.
    static std::optional<FileVersion> ofPath(const QString& path);
    // The file open as `descriptor` now.
    static std::optional<FileVersion> ofDescriptor(int descriptor);
};
