#include "platform/file_version.h"

#include "platform/native_path.h"

#include <sys/stat.h>

namespace {

FileVersion versionOf(const struct stat& status)
{
#ifdef __APPLE__
    const struct timespec& modified = status.st_mtimespec;
#else
    const struct timespec& modified = status.st_mtim;
#endif
    return FileVersion{qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size),
                       qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec};
}

}  // namespace

std::optional<FileVersion> FileVersion::ofPath(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(nativeBytesOfPath(path).constData(), &status) != 0)
        return std::nullopt;
    return versionOf(status);
}

std::optional<FileVersion> FileVersion::ofDescriptor(int descriptor)
{
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return versionOf(status);
}
