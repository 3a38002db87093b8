/*
 * Answers geometric questions about one page's text by scanning its characters from first to last.
 * characterAt() and caretAt() turn a point into an index, wordAt() widens an index to a range, and
 * selectionRects() turns a range into rectangles. The functions keep no state between calls.
 * Characters whose box has no area keep their index but take no part in the measuring.
 */
#include "document_view/page_text_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool hasBox(const PdfTextChar& character)
{
    return character.box.width() > 0 && character.box.height() > 0;
}

// Distance from `value` to the range [low, high]; 0 inside it.
qreal distanceTo(qreal value, qreal low, qreal high)
{
    if (value < low)
        return low - value;
    if (value > high)
        return value - high;
    return 0;
}

qreal distanceToBox(QPointF point, const QRectF& box)
{
    // A point 3 to the left of the box and 4 above it is 5 away; a point inside is 0 away.
    return std::hypot(distanceTo(point.x(), box.left(), box.right()), distanceTo(point.y(), box.top(), box.bottom()));
}

bool isWordCharacter(QChar character)
{
    // A character beyond 16 bits is stored as two surrogates, neither of which is a letter by
    // itself; accepting both keeps the pair from being split.
    return character.isLetterOrNumber() || character.isMark() || character == QLatin1Char('_')
           || character.isSurrogate();
}

// Two boxes stand on the same line when they share at least half of the lower one's height.
bool onSameLine(const QRectF& a, const QRectF& b)
{
    const qreal shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Boxes 12 and 6 high must share at least 3. Boxes with a vertical gap give a negative value
    // and fail.
    return shared >= 0.5 * std::min(a.height(), b.height());
}

}  // namespace

std::optional<int> characterAt(const PdfPageText& text, QPointF point, qreal slop)
{
    std::optional<int> nearest;
    qreal nearestDistance = std::numeric_limits<qreal>::max();
    for (int i = 0; i < text.chars.size(); ++i) {
        const PdfTextChar& character = text.chars[i];
        if (!hasBox(character) || !character.box.adjusted(-slop, -slop, slop, slop).contains(point))
            continue;
        const qreal distance = distanceToBox(point, character.box);
        // On equal distance the earlier character stays.
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int caretAt(const PdfPageText& text, QPointF point)
{
    const int length = static_cast<int>(text.chars.size());
    qreal textTop = std::numeric_limits<qreal>::max();
    qreal textBottom = std::numeric_limits<qreal>::lowest();
    for (const PdfTextChar& character : text.chars) {
        if (!hasBox(character))
            continue;
        textTop = std::min(textTop, character.box.top());
        textBottom = std::max(textBottom, character.box.bottom());
    }
    // The top is still above the bottom only when no character had a box; the caret is then 0.
    if (textTop > textBottom || point.y() < textTop)
        return 0;
    if (point.y() > textBottom)
        return length;

    // The nearest line first, then the nearest character along it.
    qreal lineDistance = std::numeric_limits<qreal>::max();
    for (const PdfTextChar& character : text.chars)
        if (hasBox(character))
            lineDistance = std::min(lineDistance, distanceTo(point.y(), character.box.top(), character.box.bottom()));
    int best = -1;
    qreal bestHorizontal = std::numeric_limits<qreal>::max();
    for (int i = 0; i < length; ++i) {
        const QRectF& box = text.chars[i].box;
        // The half point of slack lets characters of slightly different height compete as one
        // line: with a line distance of 0, a box 0.4 away still counts and one 0.6 away does not.
        if (!hasBox(text.chars[i]) || distanceTo(point.y(), box.top(), box.bottom()) > lineDistance + 0.5)
            continue;
        const qreal horizontal = distanceTo(point.x(), box.left(), box.right());
        if (horizontal < bestHorizontal) {
            best = i;
            bestHorizontal = horizontal;
        }
    }
    if (best < 0)
        return 0;
    // For a box from 10 to 20, x = 14 gives the caret before the character and x = 15 the one
    // after it.
    return point.x() < text.chars[best].box.center().x() ? best : best + 1;
}

std::pair<int, int> wordAt(const QString& text, int index)
{
    if (index < 0 || index >= text.size() || text.at(index).isSpace())
        return {index, index};
    if (!isWordCharacter(text.at(index)))
        return {index, index + 1};
    int from = index;
    while (from > 0 && isWordCharacter(text.at(from - 1)))
        --from;
    // In "ab cd", index 3 gives [3, 5).
    int to = index + 1;
    while (to < text.size() && isWordCharacter(text.at(to)))
        ++to;
    return {from, to};
}

QList<QRectF> selectionRects(const PdfPageText& text, int from, int to)
{
    QList<QRectF> rects;
    from = std::max(from, 0);
    to = std::min<int>(to, static_cast<int>(text.chars.size()));
    for (int i = from; i < to; ++i) {
        const PdfTextChar& character = text.chars[i];
        if (!hasBox(character))
            continue;
        // Only the last rectangle is compared, so text that returns to an earlier line starts a
        // new one. Skipped characters do not end a run; the union spans the gap they leave.
        if (!rects.isEmpty() && onSameLine(rects.last(), character.box))
            rects.last() |= character.box;
        else
            rects.append(character.box);
    }
    return rects;
}
