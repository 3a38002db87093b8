#pragma once

#include "engine/helper/pdf_file_snapshot.h"

#include <QIODevice>
#include <memory>

// A read-only, random-access device over a file snapshot, for the PDF module, which reads
// a document through a device of its own. Its size stays the snapshot's, so the module never
// waits for bytes of a file that shrank; reads after a change fail.
class PdfSnapshotDevice : public QIODevice {
public:
    explicit PdfSnapshotDevice(std::shared_ptr<const PdfFileSnapshot> snapshot);

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::shared_ptr<const PdfFileSnapshot> _snapshot;
};
