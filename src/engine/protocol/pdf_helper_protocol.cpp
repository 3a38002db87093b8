/*
 * Turns request and answer structs into CBOR messages and back. Encoding visits the variant,
 * starts a map with version, serial number and kind, adds the fields of that struct and serialises
 * the map. Decoding runs the other way: the bytes must form one map of the current version, the
 * kind and serial number are read next, and the kind picks the reader that checks the remaining
 * values. An answer carries the kind number of the request it answers, so both directions share
 * one numbering, taken from the order of the alternatives in Request. A value of the wrong type or
 * out of range makes the decoder return nullopt for the whole message. The functions keep no state
 * between calls.
 */
#include "engine/protocol/pdf_helper_protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace pdf_helper_protocol {

namespace {

// Keys of the messages' maps.
const QString kVersionKey = QStringLiteral("v");
// Holds the index of the request type in Request, in answers too.
const QString kKindKey = QStringLiteral("op");
const QString kSerialKey = QStringLiteral("re");
const QString kDocumentKey = QStringLiteral("doc");
const QString kFileSizeKey = QStringLiteral("size");
const QString kModifiedKey = QStringLiteral("mtime");
const QString kNameKey = QStringLiteral("name");
// The one page of a render or a text read, but the first page of a range when page infos or plain
// texts are asked for.
const QString kPageIndexKey = QStringLiteral("page");
const QString kBudgetKey = QStringLiteral("budget");
const QString kImageSizeKey = QStringLiteral("scaled");
const QString kClipKey = QStringLiteral("clip");
const QString kOpenedKey = QStringLiteral("ok");
const QString kPageCountKey = QStringLiteral("pages");
const QString kFirstPageInfoKey = QStringLiteral("first");
const QString kFailureKey = QStringLiteral("fail");
const QString kInfosKey = QStringLiteral("infos");
const QString kImageKey = QStringLiteral("image");
const QString kTextKey = QStringLiteral("text");
const QString kBoxesKey = QStringLiteral("boxes");
// Written only when the reading gave way; a missing key reads as false.
const QString kGaveWayKey = QStringLiteral("later");
const QString kPermissionsKey = QStringLiteral("perm");
const QString kLastPageIndexKey = QStringLiteral("last");
const QString kPlainTextsKey = QStringLiteral("texts");
const QString kBlockKey = QStringLiteral("block");

// Upper bound for serial numbers, documents, blocks and file sizes when decoding. The encoders
// cast and write these numbers without testing them, so a sender that goes beyond the bound gets
// its message refused at the other end.
constexpr qint64 kMaximumInteger = qint64(1) << 53;

// Reads a CBOR map from `message`; nullopt for anything else, trailing bytes included.
std::optional<QCborMap> readMap(QByteArrayView message)
{
    // Tested before toByteArray() below copies the message, so an oversized one costs no copy.
    if (message.size() > kMaximumMessageBytes)
        return std::nullopt;
    QCborStreamReader reader(message.toByteArray());
    const QCborValue value = QCborValue::fromCbor(reader);
    // A truncated or invalid message shows in the reader's error and not reliably in the value's
    // type, so both are tested.
    if (reader.lastError() != QCborError::NoError || !value.isMap())
        return std::nullopt;
    // The message holds exactly one value.
    if (reader.currentOffset() != message.size())
        return std::nullopt;
    return value.toMap();
}

// Reads a required integer within inclusive bounds. A missing key gives an undefined value, which
// is no integer, so absent, wrongly typed and out of range all end in nullopt. A floating-point
// 3.0 is refused as well.
std::optional<qint64> integer(const QCborMap& map, const QString& key, qint64 minimum, qint64 maximum)
{
    const QCborValue value = map.value(key);
    if (!value.isInteger())
        return std::nullopt;
    const qint64 number = value.toInteger();
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

// Takes whole numbers sent as integers as well as doubles, within inclusive bounds. The isfinite()
// test is what stops NaN: it is neither below the minimum nor above the maximum, so the
// comparisons alone would let it through.
std::optional<double> finiteNumber(const QCborValue& value, double minimum, double maximum)
{
    if (!value.isDouble() && !value.isInteger())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

QCborArray sizeArray(QSize size)
{
    return QCborArray{size.width(), size.height()};
}

// Reads what sizeArray() writes, width first. Sides of 0 are accepted, so a caller that needs
// pixels has to test for an empty size itself.
std::optional<QSize> readSize(const QCborValue& value, int maximum)
{
    // toArray() gives an empty array for a value of another type, so it may run before the
    // isArray() test below.
    const QCborArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array[0].isInteger() || !array[1].isInteger())
        return std::nullopt;
    const qint64 width = array[0].toInteger();
    const qint64 height = array[1].toInteger();
    // Compared as 64-bit numbers before narrowing: 4294967301 cast to int first would typically
    // turn into 5 and pass.
    if (width < 0 || height < 0 || width > maximum || height > maximum)
        return std::nullopt;
    return QSize(int(width), int(height));
}

QCborArray rectArray(QRect rect)
{
    return QCborArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

// Reads x, y, width and height as rectArray() writes them. The position may be negative, the
// extent may not. A default QRect travels as 0, 0, 0, 0 and comes back as the same empty
// rectangle, which in a render request stands for the whole page.
std::optional<QRect> readRect(const QCborValue& value)
{
    const QCborArray array = value.toArray();
    if (!value.isArray() || array.size() != 4)
        return std::nullopt;
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!array[i].isInteger())
            return std::nullopt;
        const qint64 part = array[i].toInteger();
        // With each part within 65536 of zero, x + width is at most 131072, so QRect's int
        // arithmetic on its edges cannot overflow.
        if (part < -kMaximumImageSide || part > kMaximumImageSide)
            return std::nullopt;
        parts[i] = int(part);
    }
    if (parts[2] < 0 || parts[3] < 0)
        return std::nullopt;
    return QRect(parts[0], parts[1], parts[2], parts[3]);
}

// A page whose size is not known travels as 0 x 0, whatever the PDF module said of it.
QCborArray pageInfoArray(const PdfPageInfo& info)
{
    // readPageInfo() accepts only finite sides from 0 up. A default QSizeF is -1 x -1, and sent as
    // it is it would make the other end refuse the whole answer because of one unknown page. The
    // rotation is sent unchanged and has to be a quarter turn even for an unknown page.
    const QSizeF size = info.known ? info.size : QSizeF(0, 0);
    return QCborArray{size.width(), size.height(), info.rotation, info.known};
}

// Reads width, height, rotation and the known flag. The sides may be integers or doubles, but the
// rotation must be an integer and exactly 0, 90, 180 or 270; 360 or -90 is refused and not brought
// into range.
std::optional<PdfPageInfo> readPageInfo(const QCborValue& value)
{
    const QCborArray array = value.toArray();
    if (!value.isArray() || array.size() != 4 || !array[2].isInteger() || !array[3].isBool())
        return std::nullopt;
    const std::optional<double> width = finiteNumber(array[0], 0, kMaximumPagePoints);
    const std::optional<double> height = finiteNumber(array[1], 0, kMaximumPagePoints);
    const qint64 rotation = array[2].toInteger();
    if (!width || !height || (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270))
        return std::nullopt;
    return PdfPageInfo{QSizeF(*width, *height), int(rotation), array[3].toBool()};
}

// Character boxes travel as one byte string of four little-endian doubles per character.
QByteArray boxBytes(const QList<PdfTextChar>& chars)
{
    // 32 bytes per character, so 3 characters take 96. The array starts uninitialised because the
    // loops below fill each byte.
    QByteArray bytes(chars.size() * 4 * qsizetype(sizeof(double)), Qt::Uninitialized);
    char* out = bytes.data();
    for (const PdfTextChar& character : chars) {
        // The order x, y, width, height is the one in which readText() takes the four parts.
        for (double part : {character.box.x(), character.box.y(), character.box.width(), character.box.height()}) {
            qToLittleEndian(part, out);
            out += sizeof(double);
        }
    }
    return bytes;
}

// Text travels as a byte string of little-endian UTF-16 code units, lone surrogates included.
std::optional<QString> readUtf16(const QCborValue& value)
{
    if (!value.isByteArray())
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    // An odd length would leave half a code unit at the end. An empty byte string is valid and
    // reads as an empty text.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

// Joins the two byte strings of a page text into one PdfPageText. Boxes are counted per UTF-16
// code unit and not per visible character: a character outside the basic plane takes two units and
// so needs two boxes.
std::optional<PdfPageText> readText(const QCborValue& textValue, const QCborValue& boxesValue)
{
    std::optional<QString> characters = readUtf16(textValue);
    if (!characters || !boxesValue.isByteArray())
        return std::nullopt;
    const QByteArray boxes = boxesValue.toByteArray();
    const qsizetype count = characters->size();
    // The loop below walks the box bytes by pointer without testing for their end, so the length
    // must match exactly: 3 code units come as 6 bytes of text and need 96 bytes of boxes.
    if (boxes.size() != count * 4 * qsizetype(sizeof(double)))
        return std::nullopt;
    PdfPageText text;
    text.text = std::move(*characters);
    text.chars.reserve(count);
    const char* box = boxes.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const QChar character = text.text.at(i);
        double parts[4];
        for (double& part : parts) {
            part = qFromLittleEndian<double>(box);
            box += sizeof(double);
            // A position may be negative, so the absolute value is bounded; width and height are
            // held to 0 and up after the loop. NaN would pass the comparison, hence the isfinite()
            // test.
            if (!std::isfinite(part) || std::abs(part) > kMaximumPagePoints)
                return std::nullopt;
        }
        if (parts[2] < 0 || parts[3] < 0)
            return std::nullopt;
        text.chars.append(PdfTextChar{character, QRectF(parts[0], parts[1], parts[2], parts[3])});
    }
    return text;
}

// Writes the code units as they are, the counterpart of readUtf16(). A CBOR text string is UTF-8,
// which has no form for a lone surrogate; as bytes such a unit survives, and the text keeps one
// unit per box.
QByteArray utf16Bytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Maps the three kinds to three CBOR types, so that no number has to be set aside for "not
// encrypted" or "unknown". The unknown kind leaves the switch and becomes undefined, which is
// stored under its key and thus differs from a key left out.
QCborValue permissionsValue(const PdfPermissions& permissions)
{
    switch (permissions.kind) {
    case PdfPermissions::Kind::NotEncrypted:
        return QCborValue(QCborValue::Null);
    case PdfPermissions::Kind::Word:
        return QCborValue(qint64(permissions.word));
    case PdfPermissions::Kind::Unknown:
        break;
    }
    return QCborValue(QCborValue::Undefined);
}

// Entries common to requests and answers. Both decoders insist on a serial number before they look
// at the kind, so messages without one of their own are built with 0.
QCborMap header(quint64 serial)
{
    QCborMap map;
    map.insert(kVersionKey, kVersion);
    map.insert(kSerialKey, qint64(serial));
    return map;
}

// Only an equal version passes; older and newer ones are refused alike, and so is a map without
// the key.
bool hasCurrentVersion(const QCborMap& map)
{
    return map.value(kVersionKey).isInteger() && map.value(kVersionKey).toInteger() == kVersion;
}

// The alternative `T` of `Variant`, by index: messages name their kind by it on the wire, an
// answer by the index of the request it answers.
template <typename T, typename Variant, size_t index = 0>
constexpr int indexIn()
{
    // Counts up at compile time until the type matches: for Render in Request it passes indices 0
    // to 3 and returns 4. A type that is not in the variant runs past its end and fails to
    // compile.
    if constexpr (std::is_same_v<T, std::variant_alternative_t<index, Variant>>)
        return int(index);
    else
        return indexIn<T, Variant, index + 1>();
}

// The number that stands for a request on the wire, from 1 for Open to 9 for ReleaseImage; 0
// belongs to monostate and is never a valid kind. Reordering Request or inserting into its middle
// renumbers the messages, which both ends must then agree on.
template <typename R>
constexpr int requestKind()
{
    return indexIn<R, Request>();
}

// Declared without a general body, so that each answer type needs its own specialisation naming
// its request. An index into Answer would not do: RenderAnswer is alternative 3 there but travels
// as 4, the index of Render in Request. The pairs must agree with AnswerTo, which isAnswerTo()
// uses.
template <typename A>
constexpr int answerKind();
template <>
constexpr int answerKind<OpenAnswer>()
{
    return requestKind<Open>();
}
template <>
constexpr int answerKind<PageInfosAnswer>()
{
    return requestKind<ReadPageInfos>();
}
template <>
constexpr int answerKind<RenderAnswer>()
{
    return requestKind<Render>();
}
template <>
constexpr int answerKind<TextAnswer>()
{
    return requestKind<ReadText>();
}
template <>
constexpr int answerKind<PlainTextsAnswer>()
{
    return requestKind<ReadPlainTexts>();
}
template <>
constexpr int answerKind<PermissionsAnswer>()
{
    return requestKind<ReadPermissions>();
}

// Joins several lambdas into one object for std::visit. The using declaration brings their call
// operators into one overload set, so the alternative's type selects the lambda.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the compiler work out the lambda types from the braces, since they cannot be written by
// name.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QCborMap messageOf(int kind, quint64 serial)
{
    QCborMap map = header(serial);
    map.insert(kKindKey, kind);
    return map;
}

QByteArray toBytes(const QCborMap& map)
{
    return map.toCborValue().toCbor();
}

}  // namespace

// Lists the exceptions, so a type added to Request counts as answered unless it is named here.
// isAnswerTo() holds the same three request types and has to change along with this list.
bool isAnswered(const Request& request)
{
    return !std::holds_alternative<std::monostate>(request) && !std::holds_alternative<Close>(request)
           && !std::holds_alternative<GiveWay>(request) && !std::holds_alternative<ReleaseImage>(request);
}

// Compares type and serial number: a TextAnswer with serial 7 answers a ReadText with serial 7,
// but neither a Render with serial 7 nor a ReadText with serial 8. An empty answer or an empty
// request matches nothing.
bool isAnswerTo(const Answer& answer, const Request& request)
{
    // The overload for two monostates is needed because the two before it fit that pair equally
    // well, and the call would be ambiguous.
    return std::visit(
        Overloaded{
            [](std::monostate, const auto&) { return false; }, [](const auto&, std::monostate) { return false; },
            [](std::monostate, std::monostate) { return false; },
            [](const auto& a, const auto& r) {
                using R = std::decay_t<decltype(r)>;
                // Has to be decided at compile time: AnswerTo is not defined for these three and
                // they have no serial number, so the other branch would not compile for them.
                if constexpr (std::is_same_v<R, Close> || std::is_same_v<R, GiveWay> || std::is_same_v<R, ReleaseImage>)
                    return false;
                else
                    return std::is_same_v<std::decay_t<decltype(a)>,
                                          typename AnswerTo<R>::type> && a.serial == r.serial;
            }},
        answer, request);
}

int descriptorCount(const Request& request)
{
    return std::holds_alternative<Open>(request) ? 1 : 0;
}

// A page image brings its shared memory along, also when it lies in block 0. A RenderAnswer
// without an image carries no descriptor.
int descriptorCount(const Answer& answer)
{
    const RenderAnswer* render = std::get_if<RenderAnswer>(&answer);
    return render && render->image ? 1 : 0;
}

// Has one lambda per alternative, so a new request type does not compile until it gets one here.
// An empty request gives an empty byte array, which decodeRequest() refuses, so it should not be
// sent.
QByteArray encodeRequest(const Request& request)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QByteArray(); },
                          [](const Open& open) {
                              QCborMap map = messageOf(requestKind<Open>(), open.serial);
                              map.insert(kDocumentKey, qint64(open.document));
                              map.insert(kFileSizeKey, open.fileSize);
                              map.insert(kModifiedKey, open.fileModifiedNs);
                              map.insert(kNameKey, open.name);
                              return toBytes(map);
                          },
                          [](const Close& close) {
                              // Close has no serial number, but decodeRequest() wants the key in
                              // each message, so 0 is sent and dropped at the other end.
                              QCborMap map = messageOf(requestKind<Close>(), 0);
                              map.insert(kDocumentKey, qint64(close.document));
                              return toBytes(map);
                          },
                          [](const ReadPageInfos& read) {
                              QCborMap map = messageOf(requestKind<ReadPageInfos>(), read.serial);
                              map.insert(kDocumentKey, qint64(read.document));
                              map.insert(kPageIndexKey, read.firstPageIndex);
                              map.insert(kBudgetKey, read.budgetMs);
                              return toBytes(map);
                          },
                          [](const Render& render) {
                              QCborMap map = messageOf(requestKind<Render>(), render.serial);
                              map.insert(kDocumentKey, qint64(render.document));
                              map.insert(kPageIndexKey, render.pageIndex);
                              map.insert(kImageSizeKey, sizeArray(render.pageImageSize));
                              map.insert(kClipKey, rectArray(render.clip));
                              return toBytes(map);
                          },
                          [](const ReadText& read) {
                              QCborMap map = messageOf(requestKind<ReadText>(), read.serial);
                              map.insert(kDocumentKey, qint64(read.document));
                              map.insert(kPageIndexKey, read.pageIndex);
                              map.insert(kBudgetKey, read.budgetMs);
                              return toBytes(map);
                          },
                          [](const ReadPlainTexts& read) {
                              QCborMap map = messageOf(requestKind<ReadPlainTexts>(), read.serial);
                              map.insert(kDocumentKey, qint64(read.document));
                              map.insert(kPageIndexKey, read.firstPageIndex);
                              map.insert(kLastPageIndexKey, read.lastPageIndex);
                              map.insert(kBudgetKey, read.budgetMs);
                              return toBytes(map);
                          },
                          [](const ReadPermissions& read) {
                              QCborMap map = messageOf(requestKind<ReadPermissions>(), read.serial);
                              map.insert(kDocumentKey, qint64(read.document));
                              return toBytes(map);
                          },
                          [](const GiveWay&) { return toBytes(messageOf(requestKind<GiveWay>(), 0)); },
                          [](const ReleaseImage& release) {
                              // Carries no document, which is why decodeRequest() handles this
                              // kind before it asks for one.
                              QCborMap map = messageOf(requestKind<ReleaseImage>(), 0);
                              map.insert(kBlockKey, qint64(release.block));
                              return toBytes(map);
                          },
                      },
                      request);
}

namespace {

std::optional<quint64> documentIn(const QCborMap& map)
{
    const std::optional<qint64> document = integer(map, kDocumentKey, 0, kMaximumInteger);
    return document ? std::optional<quint64>(quint64(*document)) : std::nullopt;
}

std::optional<Request> readOpen(const QCborMap& map, quint64 serial, quint64 document)
{
    const std::optional<qint64> size = integer(map, kFileSizeKey, -1, kMaximumInteger);
    // The bound is the whole qint64 range because a count of nanoseconds passes 2^53 after about
    // 104 days. As with the file size, -1 is the lowest value accepted.
    const std::optional<qint64> modified = integer(map, kModifiedKey, -1, std::numeric_limits<qint64>::max());
    if (!size || !modified || !map.value(kNameKey).isString())
        return std::nullopt;
    return Open{serial, document, *size, *modified, map.value(kNameKey).toString()};
}

// Serves two requests that use the same keys and limits; `kind` only decides which struct is
// built. It must be one of those two, since whatever is not ReadText becomes ReadPageInfos.
std::optional<Request> readPageRequest(const QCborMap& map, int kind, quint64 serial, quint64 document)
{
    const std::optional<qint64> pageIndex = integer(map, kPageIndexKey, 0, kMaximumPageCount);
    // In milliseconds, up to one hour. Of the negative values only -1 passes, so a read without
    // limit has to be sent as exactly -1.
    const std::optional<qint64> budget = integer(map, kBudgetKey, -1, 3'600'000);
    if (!pageIndex || !budget)
        return std::nullopt;
    if (kind == requestKind<ReadText>())
        return ReadText{serial, document, int(*pageIndex), int(*budget)};
    return ReadPageInfos{serial, document, int(*pageIndex), int(*budget)};
}

std::optional<Request> readPlainTexts(const QCborMap& map, quint64 serial, quint64 document)
{
    const std::optional<qint64> pageIndex = integer(map, kPageIndexKey, 0, kMaximumPageCount);
    const std::optional<qint64> lastPageIndex = integer(map, kLastPageIndexKey, 0, kMaximumPageCount);
    // Starts at 0, unlike the budget above: a range of plain texts cannot be asked for without a
    // limit.
    const std::optional<qint64> budget = integer(map, kBudgetKey, 0, 3'600'000);
    // The last page is included: 4 to 4 asks for one page, 4 to 3 is refused.
    if (!pageIndex || !lastPageIndex || !budget || *lastPageIndex < *pageIndex)
        return std::nullopt;
    return ReadPlainTexts{serial, document, int(*pageIndex), int(*lastPageIndex), int(*budget)};
}

// Checks size and clip each on its own and not against each other: a clip at x = 200 in an image
// 100 pixels wide still decodes, so the code that draws has to deal with it.
std::optional<Request> readRender(const QCborMap& map, quint64 serial, quint64 document)
{
    const std::optional<qint64> pageIndex = integer(map, kPageIndexKey, 0, kMaximumPageCount);
    const std::optional<QSize> size = readSize(map.value(kImageSizeKey), kMaximumImageSide);
    const std::optional<QRect> clip = readRect(map.value(kClipKey));
    if (!pageIndex || !size || !clip)
        return std::nullopt;
    return Render{serial, document, int(*pageIndex), *size, *clip};
}

}  // namespace

// Accepts a message only if the entries its kind needs are there and in range; further keys in the
// map are ignored.
std::optional<Request> decodeRequest(QByteArrayView message)
{
    const std::optional<QCborMap> map = readMap(message);
    if (!map || !hasCurrentVersion(*map))
        return std::nullopt;
    // Starts at 1 to leave out monostate. The upper bound follows the variant, so it grows with
    // Request.
    const std::optional<qint64> kind = integer(*map, kKindKey, 1, std::variant_size_v<Request> - 1);
    const std::optional<qint64> serial = integer(*map, kSerialKey, 0, kMaximumInteger);
    if (!kind || !serial)
        return std::nullopt;
    // These two kinds name no document, so they must return before the document is required below.
    if (*kind == requestKind<GiveWay>())
        return GiveWay{};
    if (*kind == requestKind<ReleaseImage>()) {
        // Block 0 is refused because it is not reused, so an image that came in block 0 must not
        // be released with this message.
        const std::optional<qint64> block = integer(*map, kBlockKey, 1, kMaximumInteger);
        return block ? std::optional<Request>(ReleaseImage{quint64(*block)}) : std::nullopt;
    }
    const std::optional<quint64> document = documentIn(*map);
    if (!document)
        return std::nullopt;
    switch (int(*kind)) {
    case requestKind<Open>():
        return readOpen(*map, quint64(*serial), *document);
    case requestKind<Close>():
        return Close{*document};
    case requestKind<ReadPageInfos>():
    case requestKind<ReadText>():
        return readPageRequest(*map, int(*kind), quint64(*serial), *document);
    case requestKind<ReadPlainTexts>():
        return readPlainTexts(*map, quint64(*serial), *document);
    case requestKind<Render>():
        return readRender(*map, quint64(*serial), *document);
    case requestKind<ReadPermissions>():
        return ReadPermissions{quint64(*serial), *document};
    // The cases and the two early returns cover the present kinds 1 to 9. A type added to Request
    // passes the range test above and is refused here until it gets a case.
    default:
        return std::nullopt;
    }
}

// The counterpart of encodeRequest(): an empty answer gives an empty byte array, which
// decodeAnswer() refuses.
QByteArray encodeAnswer(const Answer& answer)
{
    return std::visit(
        Overloaded{
            [](std::monostate) { return QByteArray(); },
            [](const OpenAnswer& open) {
                QCborMap map = messageOf(answerKind<OpenAnswer>(), open.serial);
                // This flag tells readOpenAnswer() which of the two sets of keys to expect.
                map.insert(kOpenedKey, !open.failure);
                if (open.failure) {
                    // Only the kind and the module's error number are sent. The error must lie
                    // between 0 and 1,000,000, or the other end refuses the answer.
                    map.insert(kFailureKey, QCborArray{int(open.failure->kind), open.failure->moduleError});
                } else {
                    map.insert(kPageCountKey, open.pageCount);
                    map.insert(kFirstPageInfoKey, pageInfoArray(open.firstPage));
                }
                return toBytes(map);
            },
            [](const PageInfosAnswer& infos) {
                QCborMap map = messageOf(answerKind<PageInfosAnswer>(), infos.serial);
                QCborArray array;
                for (const PdfPageInfo& info : infos.pageInfos)
                    array.append(pageInfoArray(info));
                map.insert(kInfosKey, array);
                return toBytes(map);
            },
            [](const RenderAnswer& render) {
                QCborMap map = messageOf(answerKind<RenderAnswer>(), render.serial);
                // A page that could not be drawn is sent as an explicit null. Leaving the key out
                // would read as undefined, which readRenderAnswer() refuses. The block goes along
                // only with an image.
                if (render.image) {
                    map.insert(kImageKey, QCborArray{render.image->size.width(), render.image->size.height(),
                                                     qint64(render.image->bytesPerLine)});
                    map.insert(kBlockKey, qint64(render.block));
                } else
                    map.insert(kImageKey, QCborValue(QCborValue::Null));
                return toBytes(map);
            },
            [](const TextAnswer& text) {
                QCborMap map = messageOf(answerKind<TextAnswer>(), text.serial);
                map.insert(kTextKey, utf16Bytes(text.text.text));
                map.insert(kBoxesKey, boxBytes(text.text.chars));
                if (text.gaveWay)
                    map.insert(kGaveWayKey, true);
                return toBytes(map);
            },
            [](const PlainTextsAnswer& texts) {
                QCborMap map = messageOf(answerKind<PlainTextsAnswer>(), texts.serial);
                QCborArray array;
                // Pages are told apart by position alone, so a page without text still adds its
                // empty byte string.
                for (const QString& text : texts.plainTexts)
                    array.append(utf16Bytes(text));
                map.insert(kPlainTextsKey, array);
                return toBytes(map);
            },
            [](const PermissionsAnswer& permissions) {
                QCborMap map = messageOf(answerKind<PermissionsAnswer>(), permissions.serial);
                map.insert(kPermissionsKey, permissionsValue(permissions.permissions));
                return toBytes(map);
            },
        },
        answer);
}

namespace {

bool readOpenAnswer(const QCborMap& map, OpenAnswer& answer)
{
    const QCborValue opened = map.value(kOpenedKey);
    if (!opened.isBool())
        return false;
    if (opened.toBool()) {
        const std::optional<qint64> pageCount = integer(map, kPageCountKey, 0, kMaximumPageCount);
        const std::optional<PdfPageInfo> firstPage = readPageInfo(map.value(kFirstPageInfoKey));
        if (!pageCount || !firstPage)
            return false;
        answer.pageCount = int(*pageCount);
        answer.firstPage = *firstPage;
        return true;
    }
    const QCborArray failure = map.value(kFailureKey).toArray();
    if (failure.size() != 2 || !failure[0].isInteger() || !failure[1].isInteger())
        return false;
    const qint64 kind = failure[0].toInteger();
    const qint64 moduleError = failure[1].toInteger();
    // Tested before the cast to the enum below. An enumerator with a value above Unknown would be
    // refused here.
    if (kind < 0 || kind > int(PdfOpenFailure::Kind::Unknown) || moduleError < 0 || moduleError > 1'000'000)
        return false;
    answer.failure = PdfOpenFailure{PdfOpenFailure::Kind(kind), int(moduleError), {}};
    return true;
}

// A CBOR array of which every entry reads with `readEntry`; nullopt when one does not.
template <typename T>
std::optional<QList<T>> readList(const QCborValue& value, std::optional<T> (*readEntry)(const QCborValue&))
{
    if (!value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    QList<T> entries;
    entries.reserve(array.size());
    for (const QCborValue entry : array) {
        // One bad entry refuses the whole list. Skipping it would move later entries forward and
        // give them to the wrong pages. An empty array is a valid, empty list.
        std::optional<T> read = readEntry(entry);
        if (!read)
            return std::nullopt;
        entries.append(std::move(*read));
    }
    return entries;
}

bool readPageInfosAnswer(const QCborMap& map, PageInfosAnswer& answer)
{
    std::optional<QList<PdfPageInfo>> infos = readList(map.value(kInfosKey), readPageInfo);
    if (infos)
        answer.pageInfos = std::move(*infos);
    return infos.has_value();
}

// Fills in the image and its block, or leaves the image unset when the page could not be drawn,
// which is a valid answer too.
bool readRenderAnswer(const QCborMap& map, RenderAnswer& answer)
{
    const QCborValue image = map.value(kImageKey);
    if (image.isNull())
        return true;
    const QCborArray layout = image.toArray();
    if (!image.isArray() || layout.size() != 3)
        return false;
    // Puts the first two entries into an array of their own so that readSize() can apply its
    // limits; it lets sides of 0 through, hence the isEmpty() test.
    const std::optional<QSize> size = readSize(QCborArray{layout[0], layout[1]}, kMaximumImageSide);
    if (!size || size->isEmpty() || !layout[2].isInteger())
        return false;
    const qint64 bytesPerLine = layout[2].toInteger();
    // A row needs 4 bytes per pixel and may be padded: a width of 100 needs at least 400. The
    // upper limit is 65536 * 8 = 524288, so with the tallest image byteCount() reaches
    // 34359738368, which needs a 64-bit type.
    if (bytesPerLine < qint64(size->width()) * 4 || bytesPerLine > qint64(kMaximumImageSide) * 8)
        return false;
    // Required with an image, and 0 is allowed here, unlike in ReleaseImage.
    const std::optional<qint64> block = integer(map, kBlockKey, 0, kMaximumInteger);
    if (!block)
        return false;
    answer.image = ImageLayout{*size, qsizetype(bytesPerLine)};
    answer.block = quint64(*block);
    return true;
}

// No encryption travels as null, a word as its number, and an unknown answer as undefined.
bool readPermissionsAnswer(const QCborMap& map, PermissionsAnswer& answer)
{
    const QCborValue word = map.value(kPermissionsKey);
    if (word.isNull()) {
        answer.permissions = PdfPermissions::notEncrypted();
        return true;
    }
    // value() gives undefined for a missing key as well; contains() tells an unknown answer that
    // was sent from an entry that is absent, which is refused below.
    if (word.isUndefined() && map.contains(kPermissionsKey)) {
        answer.permissions = PdfPermissions::unknown();
        return true;
    }
    // The range is tested on the 64-bit number, so the cast to quint32 below loses nothing.
    if (!word.isInteger() || word.toInteger() < 0 || word.toInteger() > 0xFFFFFFFFll)
        return false;
    answer.permissions = PdfPermissions::of(quint32(word.toInteger()));
    return true;
}

bool readPlainTextsAnswer(const QCborMap& map, PlainTextsAnswer& answer)
{
    std::optional<QList<QString>> texts = readList(map.value(kPlainTextsKey), readUtf16);
    if (texts)
        answer.plainTexts = std::move(*texts);
    return texts.has_value();
}

bool readTextAnswer(const QCborMap& map, TextAnswer& answer)
{
    const std::optional<PdfPageText> text = readText(map.value(kTextKey), map.value(kBoxesKey));
    const QCborValue gaveWay = map.value(kGaveWayKey);
    // The flag may be absent, which counts as false, but a value of another type refuses the
    // answer.
    if (!text || !(gaveWay.isUndefined() || gaveWay.isBool()))
        return false;
    answer.text = *text;
    answer.gaveWay = gaveWay.isTrue();
    return true;
}

// Sets the serial number and leaves the rest to `read`, whose parameter type determines A. When
// `read` fails, the answer is dropped together with whatever was filled in.
template <typename A>
std::optional<Answer> readAnswer(const QCborMap& map, quint64 serial, bool (*read)(const QCborMap&, A&))
{
    A answer;
    answer.serial = serial;
    if (!read(map, answer))
        return std::nullopt;
    return answer;
}

}  // namespace

// Decodes without knowing the request, so the caller still has to pair the two, for which
// isAnswerTo() compares type and serial number.
std::optional<Answer> decodeAnswer(QByteArrayView message)
{
    const std::optional<QCborMap> map = readMap(message);
    if (!map || !hasCurrentVersion(*map))
        return std::nullopt;
    // Bounded by Request and not by Answer, because answers carry request kinds. The numbers 2, 8
    // and 9, of Close, GiveWay and ReleaseImage, pass this test and are refused by the default
    // case below.
    const std::optional<qint64> kind = integer(*map, kKindKey, 1, std::variant_size_v<Request> - 1);
    const std::optional<qint64> serial = integer(*map, kSerialKey, 0, kMaximumInteger);
    if (!kind || !serial)
        return std::nullopt;
    switch (int(*kind)) {
    case answerKind<OpenAnswer>():
        return readAnswer(*map, quint64(*serial), readOpenAnswer);
    case answerKind<PageInfosAnswer>():
        return readAnswer(*map, quint64(*serial), readPageInfosAnswer);
    case answerKind<RenderAnswer>():
        return readAnswer(*map, quint64(*serial), readRenderAnswer);
    case answerKind<TextAnswer>():
        return readAnswer(*map, quint64(*serial), readTextAnswer);
    case answerKind<PlainTextsAnswer>():
        return readAnswer(*map, quint64(*serial), readPlainTextsAnswer);
    case answerKind<PermissionsAnswer>():
        return readAnswer(*map, quint64(*serial), readPermissionsAnswer);
    default:
        return std::nullopt;
    }
}

}  // namespace pdf_helper_protocol
