/*
 * Turns a selection into character ranges per page and into the text to copy. selectedText asks
 * pageSpan which pages to visit, then rangeOnPage for the piece of each. Carets compare by page
 * first and index second, so start and end put a backward drag into document order.
 */
#include "document_view/text_selection.h"

#include <algorithm>

TextSelection TextSelection::between(TextCaret anchor, TextCaret focus)
{
    TextSelection selection;
    selection._kind = Kind::Range;
    selection._anchor = anchor;
    selection._focus = focus;
    return selection;
}

TextSelection TextSelection::everything()
{
    TextSelection selection;
    selection._kind = Kind::All;
    return selection;
}

std::pair<int, int> TextSelection::rangeOnPage(int pageIndex, int length) const
{
    switch (_kind) {
    case Kind::None:
        return {0, 0};
    case Kind::All:
        return {0, length};
    case Kind::Range:
        break;
    }
    const TextCaret first = start();
    const TextCaret last = end();
    if (pageIndex < first.pageIndex || pageIndex > last.pageIndex)
        return {0, 0};
    // Only the end pages are cut: carets {1, 5} and {3, 2} over pages of 40 characters give [5,
    // 40), [0, 40) and [0, 2).
    const int from = pageIndex == first.pageIndex ? std::clamp(first.index, 0, length) : 0;
    const int to = pageIndex == last.pageIndex ? std::clamp(last.index, 0, length) : length;
    return {from, std::max(from, to)};
}

std::pair<int, int> TextSelection::pageSpan(int pageCount) const
{
    if (isEmpty())
        return {0, -1};
    if (_kind == Kind::All)
        return {0, pageCount - 1};
    // A range wholly past the document must yield no pages: starting on page 5 of a 3-page
    // document gives {5, 2}, and the loop in selectedText does not run.
    return {std::max(start().pageIndex, 0), std::min(end().pageIndex, pageCount - 1)};
}

bool TextSelection::containsCharacter(int pageIndex, int index) const
{
    if (_kind == Kind::All)
        return true;
    if (isEmpty())
        return false;
    return TextCaret{pageIndex, index} >= start() && TextCaret{pageIndex, index} < end();
}

QString selectedText(const TextSelection& selection, int pageCount,
                     const std::function<const QString*(int pageIndex)>& pageText)
{
    QString text;
    const auto [first, last] = selection.pageSpan(pageCount);
    for (int pageIndex = first; pageIndex <= last; ++pageIndex) {
        const QString* onPage = pageText(pageIndex);
        if (!onPage)
            continue;
        const auto [from, to] = selection.rangeOnPage(pageIndex, static_cast<int>(onPage->size()));
        text += QStringView(*onPage).mid(from, to - from);
    }
    return text;
}
