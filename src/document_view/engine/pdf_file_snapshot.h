#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// A file's bytes as they were when it was opened, read on demand rather than copied into
// memory. The file stays open, so it can still be read after it is deleted or replaced
// under its name. A file rewritten in place (its size or modification time changed) is no
// longer the file that was opened: from then on every read gives zeros rather than mix the
// bytes of two files, and the snapshot says it has changed.
//
// Used on one thread at a time.
class PdfFileSnapshot {
public:
    // The regular, readable file at `path`. Folders, pipes, devices and sockets are refused
    // without waiting on them. Null when refused.
    static std::shared_ptr<PdfFileSnapshot> open(const QString& path);
    ~PdfFileSnapshot();
    PdfFileSnapshot(const PdfFileSnapshot&) = delete;
    PdfFileSnapshot& operator=(const PdfFileSnapshot&) = delete;

    // The size the file had when it was opened.
    qint64 size() const { return _size; }

    // Copies up to `length` bytes from `offset` into `data` and returns the count: `length`,
    // or less at the end of the file as opened. Bytes that cannot be read, or were read
    // after the file changed, are zeros.
    qint64 readAt(qint64 offset, char* data, qint64 length) const;

    // Whether the file is still as it was opened and every read so far succeeded. Once
    // false, it stays false.
    bool isUnchanged() const;

private:
    struct Stamp {
        qint64 size = -1;
        qint64 modifiedNs = -1;
        bool operator==(const Stamp&) const = default;
    };
    explicit PdfFileSnapshot(int descriptor);
    Stamp stamp() const;

    int _descriptor = -1;
    qint64 _size = 0;
    Stamp _opened;
    mutable bool _changed = false;
};
