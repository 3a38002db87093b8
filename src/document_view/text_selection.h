#pragma once

#include "engine/api/pdf_page_text.h"

#include <QString>
#include <compare>
#include <functional>
#include <utility>

// A place between two characters of the document's text: before character `index` of page
// `pageIndex` (both 0-based). An index past the page's last character stands for the page's end.
struct TextCaret {
    int pageIndex = 0;
    int index = 0;

    auto operator<=>(const TextCaret& other) const = default;
};

// The document view's text selection: nothing, a range between two carets (in either
// order: the anchor stays where the selection began, the focus follows the pointer), or all
// text of the document.
class TextSelection {
public:
    TextSelection() = default;
    static TextSelection between(TextCaret anchor, TextCaret focus);
    static TextSelection everything();

    bool isAll() const { return _kind == Kind::All; }
    // Nothing selected: no selection, or a range whose ends meet.
    bool isEmpty() const { return _kind == Kind::None || (_kind == Kind::Range && _anchor == _focus); }
    TextCaret anchor() const { return _anchor; }
    TextCaret start() const { return std::min(_anchor, _focus); }
    TextCaret end() const { return std::max(_anchor, _focus); }

    // The selected characters of page `pageIndex`, which has `length` characters, as [from, to);
    // from == to when none of them is selected.
    std::pair<int, int> rangeOnPage(int pageIndex, int length) const;
    // The pages that can hold selected characters, as [first, last] of a document of
    // `pageCount` pages; first > last when there are none.
    std::pair<int, int> pageSpan(int pageCount) const;
    bool containsCharacter(int pageIndex, int index) const;

    bool operator==(const TextSelection& other) const = default;

private:
    enum class Kind { None, Range, All };
    Kind _kind = Kind::None;
    TextCaret _anchor;
    TextCaret _focus;
};

// The selected pieces of every page, joined with no separator: the text that is copied.
// `pageText(i)` gives the text of page i; a page it gives nothing for adds nothing. With all
// text selected this runs from the first character of the first page with text to the last
// character of the last page with text.
QString selectedText(const TextSelection& selection, int pageCount,
                     const std::function<const QString*(int pageIndex)>& pageText);
