#include "document_view/engine/pdf_file_access.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A descriptor for reading `path` if it is a regular file; -1 otherwise. O_NONBLOCK keeps
// the open itself from waiting on a pipe without a writer or on a device.
static int openRegularDescriptor(const QString& path, struct stat* status)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::unique_ptr<QFile> openRegularFileForReading(const QString& path)
{
    struct stat status {};
    const int fd = openRegularDescriptor(path, &status);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

std::FILE* reopenAsStream(const QString& path, const QFile& opened)
{
    struct stat original {};
    if (::fstat(opened.handle(), &original) != 0)
        return nullptr;
    struct stat status {};
    const int fd = openRegularDescriptor(path, &status);
    if (fd < 0)
        return nullptr;
    if (status.st_dev != original.st_dev || status.st_ino != original.st_ino) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
        ::close(fd);
    return stream;
}

#else

std::unique_ptr<QFile> openRegularFileForReading(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

std::FILE* reopenAsStream(const QString& path, const QFile&)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

#endif
