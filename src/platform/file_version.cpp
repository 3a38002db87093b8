/*
 * Reads a file's identity, size and times with stat or fstat and packs them into a FileVersion.
 * Both lookups share one conversion, so a path and a descriptor of the same unchanged file compare
 * equal.
 */
#include "platform/file_version.h"

#include "platform/native_path.h"

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec& time)
{
    // The seconds are widened before the multiplication, which a 32-bit time_t could not hold: 3 s
    // and 5 ns give 3000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileVersion versionOf(const struct stat& status)
{
#ifdef __APPLE__
    const struct timespec& modified = status.st_mtimespec;
    const struct timespec& statusChanged = status.st_ctimespec;
#else
    const struct timespec& modified = status.st_mtim;
    const struct timespec& statusChanged = status.st_ctim;
#endif
    return FileVersion{qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size), nanoseconds(modified),
                       nanoseconds(statusChanged)};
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
