/*
 * Stacks pages into one column and answers position queries against it. The constructor turns page
 * sizes into rectangles once; the queries then rely on those rectangles lying in ascending order
 * without overlap, which is what makes their binary searches valid. pageAt narrows its candidates
 * through pagesAlongside before testing rectangles, and falls back to distance down the column.
 */
#include "document_view/model/document_layout.h"

#include <algorithm>
#include <cmath>

namespace {
double sanitizedLength(double length)
{
    // NaN, infinite and negative lengths become 0, so a bad size keeps its page index and cannot
    // break the ascending order.
    return std::isfinite(length) && length > 0 ? length : 0.0;
}

QSizeF sanitizedSize(QSizeF size)
{
    return {sanitizedLength(size.width()), sanitizedLength(size.height())};
}
}  // namespace

DocumentLayout::DocumentLayout() : _documentSize(2 * kPageMargin, kPageMargin)
{}

DocumentLayout::DocumentLayout(const QList<PageSizeEntry>& pages) : DocumentLayout()
{
    if (pages.isEmpty())
        return;

    // Taken from the first entry whether or not it is marked known.
    const QSizeF standIn = sanitizedSize(pages.first().size);
    QList<QSizeF> sizes;
    sizes.reserve(pages.size());
    double widest = 0;
    for (const PageSizeEntry& page : pages) {
        const QSizeF size = page.known ? sanitizedSize(page.size) : standIn;
        widest = std::max(widest, size.width());
        sizes.append(size);
    }

    const double columnWidth = widest + 2 * kPageMargin;
    double y = kPageMargin;
    _pageRects.reserve(sizes.size());
    for (const QSizeF& size : sizes) {
        // Pages of 100 × 200 and 60 × 100 give a column 116 wide, rectangles at (8, 8) and (28,
        // 216), and a document height of 324.
        _pageRects.append(QRectF(QPointF((columnWidth - size.width()) / 2, y), size));
        y += size.height() + kPageMargin;
    }
    _documentSize = QSizeF(columnWidth, y);
}

DocumentLayout::PageSpan DocumentLayout::pagesAlongside(const QRectF& area) const
{
    const auto first = std::partition_point(_pageRects.cbegin(), _pageRects.cend(),
                                            [&](const QRectF& page) { return page.bottom() <= area.top(); });
    // Starting at `first` keeps the span from running backwards; an area inside a gap gives first
    // == end.
    const auto end =
        std::partition_point(first, _pageRects.cend(), [&](const QRectF& page) { return page.top() < area.bottom(); });
    return {static_cast<int>(first - _pageRects.cbegin()), static_cast<int>(end - _pageRects.cbegin())};
}

std::optional<int> DocumentLayout::pageAt(QPointF point, double slop, bool nearest) const
{
    // One unit more than the slop, so that pages touching the grown edge are looked at too.
    const double reach = slop + 1;
    const PageSpan near = pagesAlongside(QRectF(point.x() - reach, point.y() - reach, 2 * reach, 2 * reach));
    for (int i = near.first; i < near.end; ++i) {
        if (_pageRects[i].adjusted(-slop, -slop, slop, slop).contains(point))
            return i;
    }
    if (!nearest || _pageRects.isEmpty())
        return std::nullopt;
    // Pages follow each other down the column: the nearest is the last one that ends above the
    // point or the first one that does not.
    const int below =
        static_cast<int>(std::partition_point(_pageRects.cbegin(), _pageRects.cend(),
                                              [&](const QRectF& page) { return page.bottom() < point.y(); })
                         - _pageRects.cbegin());
    if (below == 0)
        return 0;
    if (below == pageCount())
        return below - 1;
    const double aboveDistance = point.y() - _pageRects[below - 1].bottom();
    // Clamped to 0 when the point lies level with this page, which then wins because the distance
    // above is greater than 0 here. In a gap from 208 to 216, y = 212 is a tie and picks the
    // earlier page.
    const double belowDistance = qMax(0.0, _pageRects[below].top() - point.y());
    return aboveDistance <= belowDistance ? below - 1 : below;
}

QRectF DocumentLayout::pageRect(int pageIndex) const
{
    return isValidPageIndex(pageIndex) ? _pageRects.at(pageIndex) : QRectF();
}
