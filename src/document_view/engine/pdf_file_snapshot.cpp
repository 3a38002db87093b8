#include "document_view/engine/pdf_file_snapshot.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NONBLOCK keeps the open itself from waiting on a pipe without a writer or on a device;
// it is cleared again once the file is known to be a regular one.
int openRegularDescriptor(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

qint64 modifiedNanoseconds(const struct stat& status)
{
#ifdef __APPLE__
    const struct timespec& modified = status.st_mtimespec;
#else
    const struct timespec& modified = status.st_mtim;
#endif
    return qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec;
}

}  // namespace

std::shared_ptr<PdfFileSnapshot> PdfFileSnapshot::open(const QString& path)
{
    const int fd = openRegularDescriptor(path);
    if (fd < 0)
        return nullptr;
    std::shared_ptr<PdfFileSnapshot> snapshot(new PdfFileSnapshot(fd));
    if (snapshot->_opened.size < 0)
        return nullptr;
    return snapshot;
}

PdfFileSnapshot::PdfFileSnapshot(int descriptor) : _descriptor(descriptor)
{
    _opened = stamp();
    _size = qMax<qint64>(0, _opened.size);
}

PdfFileSnapshot::~PdfFileSnapshot()
{
    if (_descriptor >= 0)
        ::close(_descriptor);
}

PdfFileSnapshot::Stamp PdfFileSnapshot::stamp() const
{
    struct stat status {};
    if (::fstat(_descriptor, &status) != 0)
        return {};
    return {qint64(status.st_size), modifiedNanoseconds(status)};
}

bool PdfFileSnapshot::isUnchanged() const
{
    if (!_changed && stamp() != _opened)
        _changed = true;
    return !_changed;
}

qint64 PdfFileSnapshot::readAt(qint64 offset, char* data, qint64 length) const
{
    if (offset < 0 || length < 0 || offset >= _size)
        return 0;
    length = qMin(length, _size - offset);
    qint64 done = 0;
    while (done < length) {
        const ssize_t read = ::pread(_descriptor, data + done, size_t(length - done), off_t(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        done += read;
    }
    // Checked after reading: bytes read before a change would show it here. A parser that
    // is refused bytes it was promised may ask for them again and again (the PDF module
    // does), so the bytes that cannot be had read as zeros, which no parser takes for a
    // document, and the whole read counts.
    if (done < length || !isUnchanged()) {
        std::memset(data, 0, size_t(length));
        _changed = true;
    }
    return length;
}
