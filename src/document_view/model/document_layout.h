#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// One page's size in points as the engine reports it, and whether the engine has reported it yet.
struct PageSizeEntry {
    QSizeF size;
    bool known = false;
};

// Where every page stands in the document: one column of pages in document order, each centred
// in a column as wide as the widest page plus its margins, with 8 units around and between pages.
// Positions are in document units (PDF points); page indices are 0-based.
class DocumentLayout {
public:
    static constexpr double kPageMargin = 8.0;

    // An empty document: no pages, 16 × 8 units.
    DocumentLayout();
    // Pages whose size is not known yet take the first page's size until theirs arrives.
    explicit DocumentLayout(const QList<PageSizeEntry>& pages);

    int pageCount() const { return static_cast<int>(_pageRects.size()); }
    bool isValidPageIndex(int pageIndex) const { return pageIndex >= 0 && pageIndex < pageCount(); }
    // The page's rectangle, or an empty rectangle for an index outside the document.
    QRectF pageRect(int pageIndex) const;
    const QList<QRectF>& pageRects() const { return _pageRects; }
    // The pages (0-based, from `first` up to but not including `end`) whose extent down the
    // column meets that of `area`; found by halving, as pages follow each other down the column.
    struct PageSpan {
        int first = 0;
        int end = 0;
    };
    PageSpan pagesAlongside(const QRectF& area) const;
    // The first page whose rectangle, grown by `slop` on every side, holds `point`. Failing that,
    // with `nearest`, the page nearest to it down the column (the earlier one on a tie), however far
    // to the side; none in an empty document.
    std::optional<int> pageAt(QPointF point, double slop, bool nearest) const;
    QSizeF documentSize() const { return _documentSize; }

    bool operator==(const DocumentLayout& other) const = default;

private:
    QList<QRectF> _pageRects;
    QSizeF _documentSize;
};
