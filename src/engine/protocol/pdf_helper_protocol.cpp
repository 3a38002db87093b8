#include "engine/protocol/pdf_helper_protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace pdf_helper_protocol {

namespace {

// Keys of the messages' maps.
const QString kVersionKey = QStringLiteral("v");
const QString kOperationKey = QStringLiteral("op");
const QString kSerialKey = QStringLiteral("re");
const QString kDocumentKey = QStringLiteral("doc");
const QString kFileSizeKey = QStringLiteral("size");
const QString kModifiedKey = QStringLiteral("mtime");
const QString kNameKey = QStringLiteral("name");
const QString kPageKey = QStringLiteral("page");
const QString kBudgetKey = QStringLiteral("budget");
const QString kImageSizeKey = QStringLiteral("scaled");
const QString kClipKey = QStringLiteral("clip");
const QString kOpenedKey = QStringLiteral("ok");
const QString kPageCountKey = QStringLiteral("pages");
const QString kFirstPageKey = QStringLiteral("first");
const QString kFailureKey = QStringLiteral("fail");
const QString kInfosKey = QStringLiteral("infos");
const QString kImageKey = QStringLiteral("image");
const QString kTextKey = QStringLiteral("text");
const QString kBoxesKey = QStringLiteral("boxes");
const QString kGaveWayKey = QStringLiteral("later");
const QString kPermissionsKey = QStringLiteral("perm");
const QString kLastPageKey = QStringLiteral("last");
const QString kPlainTextsKey = QStringLiteral("texts");

constexpr int kOperationCount = 8;
constexpr qint64 kMaximumInteger = qint64(1) << 53;

// Reads a CBOR map from `message`; nullopt for anything else, trailing bytes included.
std::optional<QCborMap> readMap(QByteArrayView message)
{
    if (message.size() > kMaximumMessageBytes)
        return std::nullopt;
    QCborStreamReader reader(message.toByteArray());
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || !value.isMap())
        return std::nullopt;
    // The message holds exactly one value.
    if (reader.currentOffset() != message.size())
        return std::nullopt;
    return value.toMap();
}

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

std::optional<QSize> readSize(const QCborValue& value, int maximum)
{
    const QCborArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array[0].isInteger() || !array[1].isInteger())
        return std::nullopt;
    const qint64 width = array[0].toInteger();
    const qint64 height = array[1].toInteger();
    if (width < 0 || height < 0 || width > maximum || height > maximum)
        return std::nullopt;
    return QSize(int(width), int(height));
}

QCborArray rectArray(QRect rect)
{
    return QCborArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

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
        if (part < -kMaximumImageSide || part > kMaximumImageSide)
            return std::nullopt;
        parts[i] = int(part);
    }
    if (parts[2] < 0 || parts[3] < 0)
        return std::nullopt;
    return QRect(parts[0], parts[1], parts[2], parts[3]);
}

// A page whose size is not known travels as 0 x 0, whatever the engine said of it.
QCborArray pageInfoArray(const PdfPageInfo& info)
{
    const QSizeF size = info.known ? info.size : QSizeF(0, 0);
    return QCborArray{size.width(), size.height(), info.rotation, info.known};
}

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
    QByteArray bytes(chars.size() * 4 * qsizetype(sizeof(double)), Qt::Uninitialized);
    char* out = bytes.data();
    for (const PdfTextChar& character : chars) {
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
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

std::optional<PdfPageText> readText(const QCborValue& textValue, const QCborValue& boxesValue)
{
    std::optional<QString> characters = readUtf16(textValue);
    if (!characters || !boxesValue.isByteArray())
        return std::nullopt;
    const QByteArray boxes = boxesValue.toByteArray();
    const qsizetype count = characters->size();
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
            if (!std::isfinite(part) || std::abs(part) > kMaximumPagePoints)
                return std::nullopt;
        }
        if (parts[2] < 0 || parts[3] < 0)
            return std::nullopt;
        text.chars.append(PdfTextChar{character, QRectF(parts[0], parts[1], parts[2], parts[3])});
    }
    return text;
}

QByteArray utf16Bytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}


QCborValue permissionsValue(const PdfPermissions& permissions)
{
    switch (permissions.kind) {
    case PdfPermissions::Kind::NotEncrypted: return QCborValue(QCborValue::Null);
    case PdfPermissions::Kind::Word: return QCborValue(qint64(permissions.word));
    case PdfPermissions::Kind::Unknown: break;
    }
    return QCborValue(QCborValue::Undefined);
}

QCborMap header(quint64 serial)
{
    QCborMap map;
    map.insert(kVersionKey, kVersion);
    map.insert(kSerialKey, qint64(serial));
    return map;
}

bool hasCurrentVersion(const QCborMap& map)
{
    return map.value(kVersionKey).isInteger() && map.value(kVersionKey).toInteger() == kVersion;
}

}  // namespace

bool isAnswered(Operation operation)
{
    return operation != Operation::Close && operation != Operation::GiveWay;
}

int descriptorCount(const Request& request)
{
    return request.operation == Operation::Open ? 1 : 0;
}

int descriptorCount(Operation operation, const Answer& answer)
{
    return operation == Operation::Render && answer.image ? 1 : 0;
}

QByteArray encodeRequest(const Request& request)
{
    QCborMap map = header(request.serial);
    map.insert(kOperationKey, int(request.operation));
    map.insert(kDocumentKey, qint64(request.document));
    switch (request.operation) {
    case Operation::Open:
        map.insert(kFileSizeKey, request.fileSize);
        map.insert(kModifiedKey, request.fileModifiedNs);
        map.insert(kNameKey, request.name);
        break;
    case Operation::PageInfos:
    case Operation::Text:
        map.insert(kPageKey, request.pageIndex);
        map.insert(kBudgetKey, request.budgetMs);
        break;
    case Operation::PlainTexts:
        map.insert(kPageKey, request.pageIndex);
        map.insert(kLastPageKey, request.lastPage);
        map.insert(kBudgetKey, request.budgetMs);
        break;
    case Operation::Render:
        map.insert(kPageKey, request.pageIndex);
        map.insert(kImageSizeKey, sizeArray(request.pageImageSize));
        map.insert(kClipKey, rectArray(request.clip));
        break;
    case Operation::Close:
    case Operation::Permissions:
    case Operation::GiveWay:
        break;
    }
    return map.toCborValue().toCbor();
}

std::optional<Request> decodeRequest(QByteArrayView message)
{
    const std::optional<QCborMap> map = readMap(message);
    if (!map || !hasCurrentVersion(*map))
        return std::nullopt;
    const std::optional<qint64> operation = integer(*map, kOperationKey, 0, kOperationCount - 1);
    const std::optional<qint64> serial = integer(*map, kSerialKey, 0, kMaximumInteger);
    const std::optional<qint64> document = integer(*map, kDocumentKey, 0, kMaximumInteger);
    if (!operation || !serial || !document)
        return std::nullopt;
    Request request;
    request.operation = Operation(*operation);
    request.serial = quint64(*serial);
    request.document = quint64(*document);
    switch (request.operation) {
    case Operation::Open: {
        const std::optional<qint64> size = integer(*map, kFileSizeKey, -1, kMaximumInteger);
        const std::optional<qint64> modified = integer(*map, kModifiedKey, -1, std::numeric_limits<qint64>::max());
        if (!size || !modified || !map->value(kNameKey).isString())
            return std::nullopt;
        request.fileSize = *size;
        request.fileModifiedNs = *modified;
        request.name = map->value(kNameKey).toString();
        break;
    }
    case Operation::PageInfos:
    case Operation::Text: {
        const std::optional<qint64> pageIndex = integer(*map, kPageKey, 0, kMaximumPageCount);
        const std::optional<qint64> budget = integer(*map, kBudgetKey, -1, 3'600'000);
        if (!pageIndex || !budget)
            return std::nullopt;
        request.pageIndex = int(*pageIndex);
        request.budgetMs = int(*budget);
        break;
    }
    case Operation::PlainTexts: {
        const std::optional<qint64> pageIndex = integer(*map, kPageKey, 0, kMaximumPageCount);
        const std::optional<qint64> lastPage = integer(*map, kLastPageKey, 0, kMaximumPageCount);
        const std::optional<qint64> budget = integer(*map, kBudgetKey, 0, 3'600'000);
        if (!pageIndex || !lastPage || !budget || *lastPage < *pageIndex)
            return std::nullopt;
        request.pageIndex = int(*pageIndex);
        request.lastPage = int(*lastPage);
        request.budgetMs = int(*budget);
        break;
    }
    case Operation::Render: {
        const std::optional<qint64> pageIndex = integer(*map, kPageKey, 0, kMaximumPageCount);
        const std::optional<QSize> size = readSize(map->value(kImageSizeKey), kMaximumImageSide);
        const std::optional<QRect> clip = readRect(map->value(kClipKey));
        if (!pageIndex || !size || !clip)
            return std::nullopt;
        request.pageIndex = int(*pageIndex);
        request.pageImageSize = *size;
        request.clip = *clip;
        break;
    }
    case Operation::Close:
    case Operation::Permissions:
    case Operation::GiveWay:
        break;
    }
    return request;
}

QByteArray encodeAnswer(Operation operation, const Answer& answer)
{
    QCborMap map = header(answer.serial);
    switch (operation) {
    case Operation::Open:
        map.insert(kOpenedKey, answer.opened);
        if (answer.opened) {
            map.insert(kPageCountKey, answer.pageCount);
            map.insert(kFirstPageKey, pageInfoArray(answer.firstPage));
        } else {
            map.insert(kFailureKey, QCborArray{int(answer.failure.kind), answer.failure.engineError});
        }
        break;
    case Operation::PageInfos: {
        QCborArray infos;
        for (const PdfPageInfo& info : answer.pageInfos)
            infos.append(pageInfoArray(info));
        map.insert(kInfosKey, infos);
        break;
    }
    case Operation::Render:
        if (answer.image)
            map.insert(kImageKey, QCborArray{answer.image->size.width(), answer.image->size.height(),
                                             qint64(answer.image->bytesPerLine)});
        else
            map.insert(kImageKey, QCborValue(QCborValue::Null));
        break;
    case Operation::Text:
        map.insert(kTextKey, utf16Bytes(answer.text.text));
        map.insert(kBoxesKey, boxBytes(answer.text.chars));
        if (answer.gaveWay)
            map.insert(kGaveWayKey, true);
        break;
    case Operation::PlainTexts: {
        QCborArray texts;
        for (const QString& text : answer.plainTexts)
            texts.append(utf16Bytes(text));
        map.insert(kPlainTextsKey, texts);
        break;
    }
    case Operation::Permissions:
        map.insert(kPermissionsKey, permissionsValue(answer.permissions));
        break;
    case Operation::Close:
    case Operation::GiveWay:
        break;
    }
    return map.toCborValue().toCbor();
}

namespace {

bool readOpenAnswer(const QCborMap& map, Answer& answer)
{
    const QCborValue opened = map.value(kOpenedKey);
    if (!opened.isBool())
        return false;
    answer.opened = opened.toBool();
    if (answer.opened) {
        const std::optional<qint64> pageCount = integer(map, kPageCountKey, 0, kMaximumPageCount);
        const std::optional<PdfPageInfo> firstPage = readPageInfo(map.value(kFirstPageKey));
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
    const qint64 engineError = failure[1].toInteger();
    if (kind < 0 || kind > int(PdfOpenFailure::Kind::Unknown) || engineError < 0 || engineError > 1'000'000)
        return false;
    answer.failure = PdfOpenFailure{PdfOpenFailure::Kind(kind), int(engineError), {}};
    return true;
}

bool readPageInfosAnswer(const QCborMap& map, Answer& answer)
{
    const QCborValue infos = map.value(kInfosKey);
    if (!infos.isArray())
        return false;
    const QCborArray array = infos.toArray();
    answer.pageInfos.reserve(array.size());
    for (const QCborValue& value : array) {
        const std::optional<PdfPageInfo> info = readPageInfo(value);
        if (!info)
            return false;
        answer.pageInfos.append(*info);
    }
    return true;
}

bool readRenderAnswer(const QCborMap& map, Answer& answer)
{
    const QCborValue image = map.value(kImageKey);
    if (image.isNull())
        return true;
    const QCborArray layout = image.toArray();
    if (!image.isArray() || layout.size() != 3)
        return false;
    const std::optional<QSize> size = readSize(QCborArray{layout[0], layout[1]}, kMaximumImageSide);
    if (!size || size->isEmpty() || !layout[2].isInteger())
        return false;
    const qint64 bytesPerLine = layout[2].toInteger();
    if (bytesPerLine < qint64(size->width()) * 4 || bytesPerLine > qint64(kMaximumImageSide) * 8)
        return false;
    answer.image = ImageLayout{*size, qsizetype(bytesPerLine)};
    return true;
}

// No encryption travels as null, a word as its number, and an unknown answer as undefined.
bool readPermissionsAnswer(const QCborMap& map, Answer& answer)
{
    const QCborValue word = map.value(kPermissionsKey);
    if (word.isNull()) {
        answer.permissions = PdfPermissions::notEncrypted();
        return true;
    }
    if (word.isUndefined() && map.contains(kPermissionsKey)) {
        answer.permissions = PdfPermissions::unknown();
        return true;
    }
    if (!word.isInteger() || word.toInteger() < 0 || word.toInteger() > 0xFFFFFFFFll)
        return false;
    answer.permissions = PdfPermissions::of(quint32(word.toInteger()));
    return true;
}

bool readPlainTextsAnswer(const QCborMap& map, Answer& answer)
{
    const QCborValue texts = map.value(kPlainTextsKey);
    if (!texts.isArray())
        return false;
    const QCborArray array = texts.toArray();
    answer.plainTexts.reserve(array.size());
    for (const QCborValue& value : array) {
        const std::optional<QString> text = readUtf16(value);
        if (!text)
            return false;
        answer.plainTexts.append(*text);
    }
    return true;
}

}  // namespace

std::optional<Answer> decodeAnswer(Operation operation, QByteArrayView message)
{
    const std::optional<QCborMap> map = readMap(message);
    if (!map || !hasCurrentVersion(*map))
        return std::nullopt;
    const std::optional<qint64> serial = integer(*map, kSerialKey, 0, kMaximumInteger);
    if (!serial)
        return std::nullopt;
    Answer answer;
    answer.serial = quint64(*serial);
    bool read = false;
    switch (operation) {
    case Operation::Open: read = readOpenAnswer(*map, answer); break;
    case Operation::PageInfos: read = readPageInfosAnswer(*map, answer); break;
    case Operation::Render: read = readRenderAnswer(*map, answer); break;
    case Operation::Text: {
        const std::optional<PdfPageText> text = readText(map->value(kTextKey), map->value(kBoxesKey));
        const QCborValue gaveWay = map->value(kGaveWayKey);
        read = text.has_value() && (gaveWay.isUndefined() || gaveWay.isBool());
        if (text)
            answer.text = *text;
        answer.gaveWay = gaveWay.isTrue();
        break;
    }
    case Operation::PlainTexts: read = readPlainTextsAnswer(*map, answer); break;
    case Operation::Permissions: read = readPermissionsAnswer(*map, answer); break;
    case Operation::Close:
    case Operation::GiveWay: break;
    }
    if (!read)
        return std::nullopt;
    return answer;
}

}  // namespace pdf_helper_protocol
