/*
 * Serves reads of a file as it was when opened, and turns every read to zeros once a change is
 * seen. readAt() takes small pieces from the kept blocks and sends large ones straight to
 * _readWhole(), where the file's bytes come in and the stamp is checked after them. The mutable
 * _changed flag is shared by these paths: isUnchanged() sets it when the stamp differs, readAt()
 * when a read fails, and nothing clears it.
 */
#include "engine/helper/pdf_file_snapshot.h"

#include "platform/file_version.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<PdfFileStamp> PdfFileStamp::of(int descriptor)
{
    const std::optional<FileVersion> version = FileVersion::ofDescriptor(descriptor);
    if (!version)
        return std::nullopt;
    return PdfFileStamp{version->size, version->modifiedNs};
}

std::shared_ptr<PdfFileSnapshot> PdfFileSnapshot::open(const QString& path)
{
    UniqueFd fd = openRegularFile(path);
    const std::optional<PdfFileStamp> opened = PdfFileStamp::of(fd.get());
    if (!opened)
        return nullptr;
    return adopt(std::move(fd), *opened);
}

std::shared_ptr<PdfFileSnapshot> PdfFileSnapshot::adopt(UniqueFd descriptor, PdfFileStamp opened)
{
    struct stat status {};
    if (!descriptor.isValid() || opened.size < 0 || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    const std::optional<FileVersion> now = FileVersion::ofDescriptor(descriptor.get());
    const qint64 statusChangedNs = now ? now->statusChangedNs : -1;
    return std::shared_ptr<PdfFileSnapshot>(new PdfFileSnapshot(std::move(descriptor), opened, statusChangedNs));
}

PdfFileSnapshot::PdfFileSnapshot(UniqueFd descriptor, PdfFileStamp opened, qint64 statusChangedNs)
    : _descriptor(std::move(descriptor)),
      _size(opened.size),
      _opened(opened),
      _statusChangedNs(statusChangedNs)
{}

PdfFileSnapshot::~PdfFileSnapshot() = default;

std::optional<PdfFileVersion> PdfFileSnapshot::version() const
{
    struct stat status {};
    if (::fstat(_descriptor.get(), &status) != 0)
        return std::nullopt;
    return PdfFileVersion{quint64(status.st_dev), quint64(status.st_ino), _opened, _statusChangedNs};
}

PdfFileStamp PdfFileSnapshot::_stamp() const
{
    return PdfFileStamp::of(_descriptor.get()).value_or(PdfFileStamp{});
}

bool PdfFileSnapshot::isUnchanged() const
{
    // A stamp that cannot be read becomes the default with size -1, which never equals _opened
    // because adopt() refuses negative sizes, so a failed look counts as a change.
    if (!_changed && _stamp() != _opened)
        _changed = true;
    return !_changed;
}

// A parser that is refused bytes it was promised may ask for them again and again (the PDF
// module does), so the bytes that cannot be had read as zeros, which no parser takes for a
// document, and the whole read counts.
qint64 PdfFileSnapshot::readAt(qint64 offset, char* data, qint64 length) const
{
    if (offset < 0 || length < 0 || offset >= _size)
        return 0;
    length = qMin(length, _size - offset);
    bool read = !_changed;
    // A read above 64 KiB skips the kept blocks, so it does not push out the ones that small reads
    // use.
    if (read && length > kBlockBytes) {
        read = _readWhole(offset, data, length);
    } else {
        for (qint64 done = 0; read && done < length;) {
            // Offset 65000 with length 1000 takes 536 bytes from the end of block 0, then 464 from
            // the start of block 1.
            const QByteArrayView bytes = _block((offset + done) / kBlockBytes);
            read = !bytes.isEmpty();
            if (!read)
                break;
            const qint64 within = (offset + done) % kBlockBytes;
            const qint64 count = qMin(length - done, bytes.size() - within);
            std::memcpy(data + done, bytes.data() + within, size_t(count));
            done += count;
        }
    }
    if (!read) {
        std::memset(data, 0, size_t(length));
        _changed = true;
    }
    return length;
}

QByteArrayView PdfFileSnapshot::_block(qint64 index) const
{
    ++_uses;
    if (!_blockBytes)
        _blockBytes.reset(new char[size_t(kKeptBlocks * kBlockBytes)]);
    // Unused slots have lastUse 0 and _uses is already at least 1, so they are filled before a
    // kept block is replaced.
    Block* oldest = &_blocks[0];
    for (Block& kept : _blocks) {
        if (kept.index == index) {
            kept.lastUse = _uses;
            return QByteArrayView(_blockBytes.get() + (&kept - _blocks.data()) * kBlockBytes, kept.size);
        }
        if (kept.lastUse < oldest->lastUse)
            oldest = &kept;
    }
    char* bytes = _blockBytes.get() + (oldest - _blocks.data()) * kBlockBytes;
    const qint64 start = index * kBlockBytes;
    const qint64 size = qMin(kBlockBytes, _size - start);
    *oldest = Block();
    // The slot was emptied first because this read overwrites its bytes: after a failure its index
    // stays -1 and matches no block, instead of passing off mixed bytes as the old one.
    if (!_readWhole(start, bytes, size))
        return {};
    *oldest = Block{index, size, _uses};
    return QByteArrayView(bytes, size);
}

// Whether all `length` bytes at `offset` were read while the file was as opened: checked after
// reading, so that bytes read before a change show it here.
bool PdfFileSnapshot::_readWhole(qint64 offset, char* data, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t read = ::pread(_descriptor.get(), data + done, size_t(length - done), off_t(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        // Zero means the file now ends before the size it was opened with, so the read falls short
        // and fails.
        if (read <= 0)
            break;
        done += read;
    }
    return done == length && isUnchanged();
}
