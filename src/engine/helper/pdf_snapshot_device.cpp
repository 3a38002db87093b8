#include "engine/helper/pdf_snapshot_device.h"

PdfSnapshotDevice::PdfSnapshotDevice(std::shared_ptr<const PdfFileSnapshot> snapshot) : _snapshot(std::move(snapshot))
{
    // Unbuffered: the module reads blocks here and there, which a read-ahead buffer would
    // only copy twice.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PdfSnapshotDevice::size() const
{
    return _snapshot->size();
}

qint64 PdfSnapshotDevice::readData(char* data, qint64 maxSize)
{
    if (pos() >= _snapshot->size())
        return 0;
    return _snapshot->readAt(pos(), data, maxSize);
}

qint64 PdfSnapshotDevice::writeData(const char*, qint64)
{
    return -1;
}
