#pragma once

#include <QByteArray>
#include <QList>

// The bytes of a plain, uncompressed PDF file: numbered objects, the cross-reference table and
// the trailer. Small pages drawn by hand are written with it (the renderer's calibration page,
// documents made for tests and measurements). Object 1 is always the catalog.
namespace pdf_file_bytes {

// The file's first line.
QByteArray header();

// "N 0 obj … endobj" around `body`.
QByteArray object(int number, const QByteArray& body);

// A stream object's body: its dictionary (with `entries` and the length) and `content`.
QByteArray stream(const QByteArray& content, const QByteArray& entries = QByteArray());

// The cross-reference table and the trailer that end a file. `offsets[i]` is where object
// i + 1 starts; `tableOffset` is where the table itself starts.
QByteArray end(const QList<qint64>& offsets, qint64 tableOffset);

// A whole file whose object i + 1 is objects[i].
QByteArray file(const QList<QByteArray>& objects);

}  // namespace pdf_file_bytes
