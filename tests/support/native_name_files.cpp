/*
 * Renames, writes and deletes files through system calls on the path's native bytes.
 */
#include "support/native_name_files.h"

#include "platform/native_path.h"

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

QString renameToBytes(const QString& path, const QByteArray& name)
{
    const QByteArray from = nativeBytesOfPath(path);
    // Keeps the folder with its slash: "/tmp/a.pdf" gives "/tmp/". Without a slash the index is
    // -1, so the prefix is empty.
    const QByteArray to = from.left(from.lastIndexOf('/') + 1) + name;
    return std::rename(from.constData(), to.constData()) == 0 ? pathFromNativeBytes(to) : QString();
}

bool writeFileBytes(const QString& path, const QByteArray& contents)
{
    const int fd = ::open(nativeBytesOfPath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && written;
}

bool removeTree(const QString& path)
{
    const auto removeOne = [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); };
    // FTW_DEPTH visits a folder after its contents, since remove() needs it empty; FTW_PHYS
    // removes symbolic links instead of following them.
    return ::nftw(nativeBytesOfPath(path).constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
