/*
 * Converts paths between the system's bytes and QString, and builds the working-folder and
 * absolute paths on that conversion. Reading decodes one UTF-8 sequence at a time and turns a byte
 * that starts none into a lone surrogate; writing undoes this, joining surrogate pairs first so
 * that only lone ones count as escapes. The decoder has to be strict, since a sequence accepted
 * loosely would be written back as different bytes.
 */
#include "platform/native_path.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace {

// An escape is 0xDC00 plus the byte. Bytes below 0x80 are valid on their own, so the range starts
// at 0x80.
constexpr char16_t kFirstByteEscape = 0xDC80;
constexpr char16_t kLastByteEscape = 0xDCFF;
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at `at` and its length, or a length of 0.
// Overlong forms, encoded surrogates and values past U+10FFFF are not well formed.
struct Sequence {
    char32_t codePoint = 0;
    int length = 0;
};

Sequence sequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    int length = 0;
    // The range allowed for the second byte, narrowed after four leads: E0 and F0 exclude overlong
    // forms, ED excludes the surrogates, and F4 excludes values past U+10FFFF.
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    char32_t codePoint = 0;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    // Checked before any further byte is read: a sequence cut off by the end of the path is
    // malformed.
    if (at + length > bytes.size())
        return {};
    const unsigned char second = byte(at + 1);
    if (second < lowest || second > highest)
        return {};
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    codePoint = (codePoint << 6) | (second & 0x3F);
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(byte(at + i)))
            return {};
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    return {codePoint, length};
}

// The shortest form is chosen, the only one sequenceAt accepts: U+20AC takes the three-byte branch
// and gives E2 82 AC.
void appendUtf8(QByteArray& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool isByteEscape(char16_t unit)
{
    return unit >= kFirstByteEscape && unit <= kLastByteEscape;
}

}  // namespace

QString pathFromNativeBytes(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const Sequence sequence = sequenceAt(bytes, at);
        if (sequence.length == 0) {
            // Only this one byte is consumed, so decoding resumes right after it: E2 41 reads as
            // U+DCE2 and "A".
            path += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        const char32_t units[] = {sequence.codePoint};
        path += QString::fromUcs4(units, 1);
        at += sequence.length;
    }
    return path;
}

QByteArray nativeBytesOfPath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path[at].unicode();
        // Pairs go before the escape test because their low half can lie in the escape range:
        // U+1F480 is D83D DC80, and its DC80 must not become the byte 0x80.
        if (QChar::isHighSurrogate(unit) && at + 1 < path.size() && QChar::isLowSurrogate(path[at + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[at + 1].unicode()));
            ++at;
        } else if (isByteEscape(unit)) {
            bytes += char(unit - 0xDC00);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, kReplacement);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString displayablePath(const QString& path)
{
    QString shown = path;
    // Units are replaced one for one, so the length stays the same.
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const char16_t unit = shown[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < shown.size() && QChar::isLowSurrogate(shown[at + 1].unicode()))
            ++at;
        else if (QChar::isSurrogate(unit))
            shown[at] = QChar(char16_t(kReplacement));
    }
    return shown;
}

QString currentFolderPath()
{
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means the buffer is too small, as a working folder can be deeper than PATH_MAX, so it
    // is doubled and tried again. Any other error falls back to Qt's answer.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return pathFromNativeBytes(QByteArray(buffer.data()));
}

QString absoluteNativePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    // cleanPath works on the text alone: with the folder "/a/b", "../c" gives "/a/c" without
    // following links.
    return QDir::cleanPath(currentFolderPath() + QLatin1Char('/') + path);
}
