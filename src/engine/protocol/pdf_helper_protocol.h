#pragma once

#include "engine/api/pdf_open_failure.h"
#include "engine/api/pdf_page_info.h"
#include "engine/api/pdf_page_text.h"
#include "engine/api/pdf_permissions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The messages between the program and the engine's helper process, one struct per request and
// per answer. Each message is one CBOR map naming its kind; on the socket it travels as a frame
// (pdf_helper_channel.h) that may carry descriptors: the file of an open, the shared memory of a
// page image. Every request but Close, GiveWay and ReleaseImage gets exactly one answer, in
// order, of the request's kind and carrying its serial number.
//
// Decoding checks the shape of a message and its values' own ranges; what a value must match
// (the size asked for, the pages of the document) is checked by whoever reads the answer.
namespace pdf_helper_protocol {

inline constexpr int kVersion = 3;
// Larger frames are refused as malformed: the longest page text stays far below.
inline constexpr qsizetype kMaximumMessageBytes = 64 * 1024 * 1024;
// Values no answer may go beyond.
inline constexpr int kMaximumPageCount = 50'000'000;
inline constexpr int kMaximumImageSide = 1 << 16;
inline constexpr double kMaximumPagePoints = 1e7;

// ---- Requests -------------------------------------------------------------------------------

// Opens the file sent as a descriptor, as it was when the program opened it (its size and
// modification time), as `document`; `name` is used in the helper's messages.
struct Open {
    quint64 serial = 0;
    quint64 document = 0;
    qint64 fileSize = 0;
    qint64 fileModifiedNs = 0;
    QString name;
};

// Forgets a document. Not answered.
struct Close {
    quint64 document = 0;
};

// Page sizes and rotations from the page at `firstPageIndex` for about `budgetMs`.
struct ReadPageInfos {
    quint64 serial = 0;
    quint64 document = 0;
    int firstPageIndex = 0;
    int budgetMs = 0;
};

// Page `pageIndex` scaled to `pageImageSize` pixels, of which the pixel rectangle `clip` (empty:
// all of it).
struct Render {
    quint64 serial = 0;
    quint64 document = 0;
    int pageIndex = 0;
    QSize pageImageSize;
    QRect clip;
};

// The text of `pageIndex` with its character boxes, found for up to `budgetMs` (negative: no limit).
struct ReadText {
    quint64 serial = 0;
    quint64 document = 0;
    int pageIndex = 0;
    int budgetMs = 0;
};

// The texts of the pages at `firstPageIndex`..`lastPageIndex` without boxes, for about `budgetMs`.
struct ReadPlainTexts {
    quint64 serial = 0;
    quint64 document = 0;
    int firstPageIndex = 0;
    int lastPageIndex = 0;
    int budgetMs = 0;
};

struct ReadPermissions {
    quint64 serial = 0;
    quint64 document = 0;
};

// Tells a batch under way (page sizes, texts) to answer with what it has. Not answered.
struct GiveWay {};

// The program no longer maps the page image of block `block` (RenderAnswer::block): the helper
// may draw the next image into it. Not answered.
struct ReleaseImage {
    quint64 block = 0;
};

// A request not yet made is none of them.
using Request = std::variant<std::monostate, Open, Close, ReadPageInfos, Render, ReadText, ReadPlainTexts,
                             ReadPermissions, GiveWay, ReleaseImage>;

// ---- Answers --------------------------------------------------------------------------------

// A page image in shared memory (sent as a descriptor): `size` pixels of 4 bytes, in
// premultiplied ARGB, `bytesPerLine` apart, from the start of the block.
struct ImageLayout {
    QSize size;
    qsizetype bytesPerLine = 0;
    qsizetype byteCount() const { return bytesPerLine * size.height(); }
};

// Opened unless `failure` says why not.
struct OpenAnswer {
    quint64 serial = 0;
    std::optional<PdfOpenFailure> failure;
    int pageCount = 0;
    PdfPageInfo firstPage;
};

struct PageInfosAnswer {
    quint64 serial = 0;
    QList<PdfPageInfo> pageInfos;  // from the first page asked for
};

// An image in block `block` (1 and up) of the helper's pool is handed back with ReleaseImage once
// the program lets it go; block 0 is one of its own, not reused.
struct RenderAnswer {
    quint64 serial = 0;
    std::optional<ImageLayout> image;  // none when the page could not be drawn
    quint64 block = 0;                 // with an image
};

// `gaveWay`: not every box is read yet, the reading gave way to a request waiting (it goes on
// where it stopped when the page is asked for again).
struct TextAnswer {
    quint64 serial = 0;
    PdfPageText text;
    bool gaveWay = false;
};

struct PlainTextsAnswer {
    quint64 serial = 0;
    QStringList plainTexts;  // one per page from the first asked for
};

struct PermissionsAnswer {
    quint64 serial = 0;
    PdfPermissions permissions;
};

using Answer = std::variant<std::monostate, OpenAnswer, PageInfosAnswer, RenderAnswer, TextAnswer, PlainTextsAnswer,
                            PermissionsAnswer>;

// The answer each answered request gets.
template <typename R>
struct AnswerTo;
template <>
struct AnswerTo<Open> {
    using type = OpenAnswer;
};
template <>
struct AnswerTo<ReadPageInfos> {
    using type = PageInfosAnswer;
};
template <>
struct AnswerTo<Render> {
    using type = RenderAnswer;
};
template <>
struct AnswerTo<ReadText> {
    using type = TextAnswer;
};
template <>
struct AnswerTo<ReadPlainTexts> {
    using type = PlainTextsAnswer;
};
template <>
struct AnswerTo<ReadPermissions> {
    using type = PermissionsAnswer;
};

QByteArray encodeRequest(const Request& request);
std::optional<Request> decodeRequest(QByteArrayView message);
QByteArray encodeAnswer(const Answer& answer);
std::optional<Answer> decodeAnswer(QByteArrayView message);

// Whether `request` gets an answer.
bool isAnswered(const Request& request);
// Whether `answer` is the answer to `request`: of its kind and with its serial.
bool isAnswerTo(const Answer& answer, const Request& request);
// How many descriptors a message carries.
int descriptorCount(const Request& request);
int descriptorCount(const Answer& answer);

}  // namespace pdf_helper_protocol
