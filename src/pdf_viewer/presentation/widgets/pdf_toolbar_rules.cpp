/*
 * Converts between the toolbar's numbers and their text without touching a widget. One function
 * writes the zoom percentage, the other reads the page field digit by digit, and both guard the
 * 64-bit range themselves because an overflowing cast or multiplication would not report it.
 */
#include "pdf_viewer/presentation/widgets/pdf_toolbar_rules.h"

#include <cmath>
#include <limits>

QString zoomPercentageText(double zoomLevel)
{
    const double percent = zoomLevel * 100;
    // std::round takes halves away from zero. Values no zoom can reach are clamped
    // rather than overflowing the integer.
    constexpr double kLimit = 1e15;
    // NaN is tested first, as clamping cannot order it, and shows as 0%.
    const double rounded = std::isnan(percent) ? 0 : std::round(qBound(-kLimit, percent, kLimit));
    return QString::number(static_cast<qint64>(rounded)) + QLatin1Char('%');
}

namespace {

int digitValue(QChar c, int base)
{
    int value = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        value = c.unicode() - '0';
    else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        value = c.unicode() - 'a' + 10;
    else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        value = c.unicode() - 'A' + 10;
    // A letter is decoded for either base and refused here if it is too large: "a" gives 10, valid
    // in base 16 but not in base 10.
    return value < base ? value : -1;
}

}  // namespace

std::optional<qint64> parsePageFieldText(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        negative = trimmed[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i + 1 < trimmed.size() && trimmed[i] == QLatin1Char('0')
        && (trimmed[i + 1] == QLatin1Char('x') || trimmed[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i == trimmed.size())
        return std::nullopt;

    // The magnitude may reach 2^63 for a negative number, 2^63 - 1 otherwise.
    const quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < trimmed.size(); ++i) {
        const int digit = digitValue(trimmed[i], base);
        if (digit < 0)
            return std::nullopt;
        // Checks before multiplying. With the limit 9223372036854775807 and 922337203685477580
        // read so far, a 7 still fits, while an 8 lowers the quotient to 922337203685477579 and is
        // refused.
        if (magnitude > (limit - static_cast<quint64>(digit)) / static_cast<quint64>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    // 2^63 has no positive qint64 to negate, so the smallest value is returned directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}
