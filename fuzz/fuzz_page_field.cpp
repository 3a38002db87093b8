// Feeds arbitrary text to the toolbar's page-field rule. Besides not crashing, the rule
// must agree with a plain reading of it on text of ASCII characters: white space around
// ignored, one optional sign, decimal digits or hexadecimal digits behind 0x or 0X, and
// a value that fits in 64 bits.

#include "pdf_viewer/presentation/widgets/pdf_toolbar_rules.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

std::optional<qint64> plainReading(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isAsciiSpace(text[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-'))
        negative = text[begin++] == '-';
    int base = 10;
    if (end - begin >= 2 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
        base = 16;
        begin += 2;
    }
    if (begin == end)
        return std::nullopt;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0 || magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (!negative)
        return qint64(magnitude);
    return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

bool isPlainAscii(const std::string& text)
{
    for (char c : text)
        if (!(c >= 0x20 && c < 0x7f) && !isAsciiSpace(c))
            return false;
    return true;
}

[[noreturn]] void disagree(const char* what, const QString& text)
{
    std::fprintf(stderr, "page field rule: %s for \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const std::optional<qint64> parsed = parsePageFieldText(text);

    if (isPlainAscii(bytes) && parsed != plainReading(bytes))
        disagree(parsed ? "accepted text that is no integer, or misread it" : "refused an integer", text);
    // White space around the text never matters, and every number reads back as itself.
    if (parsePageFieldText(QStringLiteral(" \t") + text + QStringLiteral("\n ")) != parsed)
        disagree("surrounding white space changed the result", text);
    if (parsed && parsePageFieldText(QString::number(*parsed)) != parsed)
        disagree("the decimal text of a result reads differently", text);
    return 0;
}
