#pragma once

#include "engine/api/document_engine.h"
#include "engine/api/pdf_page_info.h"
#include "engine/api/pdf_page_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The messages between the program and the engine's helper process. Each message is one CBOR
// map; on the socket it travels as a frame (pdf_helper_channel.h) that may carry descriptors:
// the file of an open, the shared memory of a page image. Every request but Close and GiveWay
// gets exactly one answer, in order, carrying the request's serial number.
//
// Decoding checks the shape of a message and its values' own ranges; what a value must match
// (the size asked for, the pages of the document) is checked by whoever reads the answer.
namespace pdf_helper_protocol {

inline constexpr int kVersion = 1;
// Larger frames are refused as malformed: the longest page text stays far below.
inline constexpr qsizetype kMaximumMessageBytes = 64 * 1024 * 1024;
// Values no answer may go beyond.
inline constexpr int kMaximumPageCount = 50'000'000;
inline constexpr int kMaximumImageSide = 1 << 16;
inline constexpr double kMaximumPagePoints = 1e7;

enum class Operation { Open, Close, PageInfos, Render, Text, Permissions, GiveWay, PlainTexts };

struct Request {
    Operation operation = Operation::GiveWay;
    quint64 serial = 0;
    quint64 document = 0;
    // Open: the file (sent as a descriptor) as it was when the program opened it, and the
    // name used in the helper's messages.
    qint64 fileSize = 0;
    qint64 fileModifiedNs = 0;
    QString name;
    // PageInfos: from `pageIndex` for about `budgetMs`; Text: of `pageIndex`, boxes for `budgetMs`
    // (negative: no limit); PlainTexts: from `pageIndex` to `lastPage` for about `budgetMs`;
    // Render: `pageIndex`, `pageImageSize`, `clip`.
    int pageIndex = 0;
    int lastPage = 0;
    int budgetMs = 0;
    QSize pageImageSize;
    QRect clip;
};

// A page image in shared memory (sent as a descriptor): `size` pixels of 4 bytes, in
// premultiplied ARGB, `bytesPerLine` apart, from the start of the block.
struct ImageLayout {
    QSize size;
    qsizetype bytesPerLine = 0;
    qsizetype byteCount() const { return bytesPerLine * size.height(); }
};

struct Answer {
    quint64 serial = 0;
    // Open
    bool opened = false;
    int pageCount = 0;
    PdfPageInfo firstPage;
    PdfOpenFailure failure;
    // PageInfos
    QList<PdfPageInfo> pageInfos;
    // Render: none when the page could not be drawn
    std::optional<ImageLayout> image;
    // Text; `gaveWay`: not every box is read yet, the reading gave way to a request waiting (it
    // goes on where it stopped when the page is asked for again)
    PdfPageText text;
    bool gaveWay = false;
    // PlainTexts: one per page from the first asked for
    QStringList plainTexts;
    // Permissions
    PdfPermissions permissions;
};

QByteArray encodeRequest(const Request& request);
std::optional<Request> decodeRequest(QByteArrayView message);

// The answer to a request of `operation`.
QByteArray encodeAnswer(Operation operation, const Answer& answer);
std::optional<Answer> decodeAnswer(Operation operation, QByteArrayView message);

// Whether a request of `operation` is answered.
bool isAnswered(Operation operation);
// How many descriptors a message carries.
int descriptorCount(const Request& request);
int descriptorCount(Operation operation, const Answer& answer);

}  // namespace pdf_helper_protocol
