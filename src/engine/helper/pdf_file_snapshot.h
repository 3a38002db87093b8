#pragma once

#include "platform/unique_fd.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>

// What tells one version of a file from another: its size and modification time.
struct PdfFileStamp {
    qint64 size = -1;
    qint64 modifiedNs = -1;
    bool operator==(const PdfFileStamp&) const = default;

    // The stamp of the file open as `descriptor` now; nullopt when it cannot be read.
    static std::optional<PdfFileStamp> of(int descriptor);
};

// One version of one file: the file (its device and inode) with its stamp, and its status-change
// time, which tells a file written anew with its size and its modification time set back.
struct PdfFileVersion {
    quint64 device = 0;
    quint64 inode = 0;
    PdfFileStamp stamp;
    qint64 statusChangedNs = -1;
    bool operator==(const PdfFileVersion&) const = default;
};

// A file's bytes as they were when it was opened, read on demand rather than copied into
// memory. The file stays open, so it can still be read after it is deleted or replaced
// under its name. A file rewritten in place (its size or modification time changed) is no
// longer the file that was opened: once the snapshot sees that (as it reads the file or is
// asked), every read gives zeros rather than mix the bytes of two files, and the snapshot says
// it has changed.
//
// The module reads a file in many small pieces, a few hundred bytes each while it walks a page
// tree, so the bytes are read in blocks and the last few blocks kept: one read of the file and
// one look at its stamp serve many pieces. A kept block was read while the file was as opened.
//
// Used on one thread at a time.
class PdfFileSnapshot {
public:
    // The regular, readable file at `path`. Folders, pipes, devices and sockets are refused
    // without waiting on them. Null when refused.
    static std::shared_ptr<PdfFileSnapshot> open(const QString& path);
    // The file open as `descriptor`, taken to be as it was at `opened`: a file that differs from
    // it already counts as changed.
    static std::shared_ptr<PdfFileSnapshot> adopt(UniqueFd descriptor, PdfFileStamp opened);
    ~PdfFileSnapshot();
    PdfFileSnapshot(const PdfFileSnapshot&) = delete;
    PdfFileSnapshot& operator=(const PdfFileSnapshot&) = delete;

    // The size the file had when it was opened.
    qint64 size() const { return _size; }
    // The file and its stamp when it was opened, with its status-change time when the snapshot
    // was made; nullopt when the file cannot be looked at.
    std::optional<PdfFileVersion> version() const;

    static constexpr qint64 kBlockBytes = 64 * 1024;
    static constexpr int kKeptBlocks = 16;

    // Copies up to `length` bytes from `offset` into `data` and returns the count: `length`,
    // or less at the end of the file as opened. Bytes that cannot be read, or that are asked
    // for once the file is seen to have changed, are zeros.
    qint64 readAt(qint64 offset, char* data, qint64 length) const;

    // Whether the file is still as it was opened and every read so far succeeded. Once
    // false, it stays false.
    bool isUnchanged() const;

private:
    PdfFileSnapshot(UniqueFd descriptor, PdfFileStamp opened, qint64 statusChangedNs);
    PdfFileStamp _stamp() const;
    struct Block {
        qint64 index = -1;
        qint64 size = 0;
        quint64 lastUse = 0;
    };
    // The bytes of block `index` of the file as opened; empty when they cannot be read so.
    QByteArrayView _block(qint64 index) const;
    bool _readWhole(qint64 offset, char* data, qint64 length) const;

    UniqueFd _descriptor;
    qint64 _size = 0;
    PdfFileStamp _opened;
    // Not part of the stamp that reads are checked against: deleting the file, or renaming it,
    // moves it too, and such a file is still read as opened.
    qint64 _statusChangedNs = -1;
    mutable bool _changed = false;
    // The kept blocks' bytes lie in one buffer made at the first read and reused, so that reading
    // thousands of blocks while the module walks a large file does not scatter the heap.
    mutable std::array<Block, kKeptBlocks> _blocks{};
    mutable std::unique_ptr<char[]> _blockBytes;
    mutable quint64 _uses = 0;
};
