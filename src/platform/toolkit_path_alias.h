#pragma once

#include "platform/unique_fd.h"

#include <QString>

// A name for the file or folder at `path` that the toolkit's own file classes (the file-system
// watcher) reach: they turn text into bytes with a lossy conversion, so a name that is not valid
// UTF-8 (see native_path.h) would reach another file. Such a path is opened as it is, and the
// alias is the descriptor's entry under /proc/self/fd, which leads to that file while the alias
// lives, also after the name is given to another file. Any other path is its own alias (so is
// every path where there is no /proc, on macOS, whose file systems hold UTF-8 names only).
class ToolkitPathAlias {
public:
    ToolkitPathAlias() = default;
    explicit ToolkitPathAlias(const QString& path);

    // Empty when `path` was empty or names nothing that can be opened.
    QString path() const { return _alias; }

private:
    UniqueFd _opened;
    QString _alias;
};
