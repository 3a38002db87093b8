/*
 * Copies the text code point by code point, replacing or dropping those that plain text should not
 * carry.
 */
#include "document_view/clipboard_text.h"

namespace {

bool isNonCharacter(char32_t codePoint)
{
    // The mask ignores the plane and the lowest bit: 0x1FFFE and 0x1FFFF both give 0xFFFE.
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

constexpr char32_t kLineEndHyphen = 0xFFFE;
constexpr char16_t kCarriageReturn = u'\r';

}  // namespace

QString clipboardText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t codePoint = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        // Tested ahead of isNonCharacter(), which matches U+FFFE too and would drop the hyphen.
        if (codePoint == kLineEndHyphen)
            clean += QLatin1Char('-');
        else if (codePoint == kCarriageReturn) {
            clean += QLatin1Char('\n');
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (!isNonCharacter(codePoint))
            clean += QStringView(text).mid(i, units);
        // Steps over the low half of a surrogate pair.
        i += units - 1;
    }
    return clean;
}
