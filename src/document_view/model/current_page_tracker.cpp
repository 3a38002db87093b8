/*
 * Chooses the current page from the part of each page's height that lies in the visible area;
 * horizontal position plays no part. evaluate() first settles which of two methods applies, then
 * prefers a go-to target that is at least half visible, and otherwise picks by the visible shares
 * or, in position mode, by how far the document is scrolled. Mode, target and current page persist
 * between calls, so a result depends on earlier looks too.
 */
#include "document_view/model/current_page_tracker.h"
#include "document_view/model/page_numbering.h"

#include <algorithm>
#include <cmath>

namespace {
struct Extent {
    double start;
    double end;
};

Extent verticalExtent(const QRectF& rect)
{
    return Extent{rect.top(), rect.bottom()};
}

// The largest length by which any two pages overlap down the column (0 or less when none do).
double largestOverlap(const DocumentLayout& layout)
{
    QList<Extent> extents;
    for (const QRectF& rect : layout.pageRects())
        extents.append(verticalExtent(rect));
    // The sweep below needs the extents ordered by start and does not rely on the page order for
    // that.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });

    // Starting at 0 makes gaps between pages, which give negative values, count as no overlap.
    double largest = 0;
    double furthestEnd = extents.isEmpty() ? 0.0 : extents.first().end;
    for (qsizetype i = 1; i < extents.size(); ++i) {
        // Every earlier extent starts no later, so the overlap with the one reaching furthest is the largest.
        largest = std::max(largest, std::min(furthestEnd, extents[i].end) - extents[i].start);
        // For extents 0 to 100, 20 to 50 and 90 to 120, the end at 100 stays the furthest, so the
        // overlaps are 30 and then 10.
        furthestEnd = std::max(furthestEnd, extents[i].end);
    }
    return largest;
}

bool isFullyVisible(double fraction)
{
    return fraction >= 1.0;
}
}  // namespace

QList<double> visibleFractions(const DocumentLayout& layout, const QRectF& visibleArea)
{
    const Extent visible = verticalExtent(visibleArea);
    QList<double> fractions;
    fractions.reserve(layout.pageCount());
    for (const QRectF& rect : layout.pageRects()) {
        const Extent page = verticalExtent(rect);
        const double length = page.end - page.start;
        // Negative for a page wholly outside, which the clamp below turns into 0. A page from 0 to
        // 200 seen through an area from 150 to 400 gives 50 / 200 = 0.25.
        const double inside = std::min(page.end, visible.end) - std::max(page.start, visible.start);
        fractions.append(length > 0 ? std::clamp(inside / length, 0.0, 1.0) : 0.0);
    }
    return fractions;
}

void CurrentPageTracker::reset()
{
    *this = CurrentPageTracker();
}

bool CurrentPageTracker::setCurrentPage(int pageNumber)
{
    // While no page is set yet, the comparison differs for every number, so the first assignment
    // counts as a change.
    const bool changed = _currentPage != pageNumber;
    _currentPage = pageNumber;
    return changed;
}

bool CurrentPageTracker::evaluate(const DocumentLayout& layout, const QRectF& visibleArea, bool moveRunning,
                                  bool mayChangePage)
{
    const QList<double> fractions = visibleFractions(layout, visibleArea);
    const bool anyVisible = std::any_of(fractions.cbegin(), fractions.cend(), [](double f) { return f > 0; });
    // An empty document ends here too, so the code below can count on at least one page. Mode and
    // go-to target are left untouched.
    if (!anyVisible) {
        // The current page stays; with none yet, page 1 is taken.
        return mayChangePage && setCurrentPage(_currentPage.value_or(1));
    }

    // Runs even when mayChangePage is false: mode and target are kept up to date, and only the
    // page itself is held back.
    _updatePositionMode(layout, fractions);

    int result = 0;
    // The range check guards the index into the shares on the next line.
    const bool targetInDocument = _goToTarget && *_goToTarget >= 1 && *_goToTarget <= layout.pageCount();
    if (targetInDocument && fractions.at(*_goToTarget - 1) >= 0.5) {
        result = *_goToTarget;
    } else {
        // During a move the target may still be on its way into view, so it is kept. Once no move
        // runs and it is less than half visible, it is dropped and scrolling decides.
        if (_goToTarget && !moveRunning)
            _goToTarget.reset();
        if (_positionMode)
            result = _pageByPosition(layout, visibleArea);
        else
            result = _pageByFractions(fractions);
    }
    return mayChangePage && setCurrentPage(result);
}

void CurrentPageTracker::_updatePositionMode(const DocumentLayout& layout, const QList<double>& fractions)
{
    const auto fullyVisible = std::count_if(fractions.cbegin(), fractions.cend(), isFullyVisible);
    const double overlap = largestOverlap(layout);
    // Between the two conditions the mode stays as it was, for instance with exactly two pages
    // fully visible and no overlap. This keeps small scrolls from switching the method back and
    // forth.
    if (fullyVisible > 2 || overlap > 1)
        _positionMode = true;
    else if (fullyVisible < 2 && overlap <= 0)
        _positionMode = false;
}

int CurrentPageTracker::_pageByPosition(const DocumentLayout& layout, const QRectF& visibleArea) const
{
    const Extent visible = verticalExtent(visibleArea);
    const double documentLength = layout.documentSize().height();
    const double scrollable = documentLength - (visible.end - visible.start);
    // Runs from 0 at the top of the document to 1 at the bottom, and is 0 when the document fits
    // the view.
    const double t = scrollable > 0 ? std::clamp(visible.start / scrollable, 0.0, 1.0) : 0.0;
    const int pageCount = layout.pageCount();
    // With 10 pages, t = 0.35 gives page 4; t = 1 would give 11 and is held to 10.
    return std::clamp(static_cast<int>(std::floor(t * pageCount)) + 1, 1, std::max(pageCount, 1));
}

int CurrentPageTracker::_pageByFractions(const QList<double>& fractions) const
{
    const int pageCount = static_cast<int>(fractions.size());
    if (!_currentPage) {
        // The largest share wins; among equal shares the later page.
        int best = 0;
        for (int i = 1; i < pageCount; ++i) {
            if (fractions[i] >= fractions[best])
                best = i;
        }
        return pageNumberOf(best);
    }

    const int current = *_currentPage;
    const bool currentInDocument = current >= 1 && current <= pageCount;
    // A current page that is still fully visible gives way only to the first or the last page,
    // whatever the shares of the others.
    if (currentInDocument && isFullyVisible(fractions[pageIndexOf(current)])) {
        if (current != 1 && isFullyVisible(fractions.first()))
            return 1;
        if (current != pageCount && isFullyVisible(fractions.last()))
            return pageCount;
        return current;
    }

    // The largest share wins; an equal share takes over only when strictly nearer the current page.
    std::optional<int> best;
    for (int i = 0; i < pageCount; ++i) {
        if (fractions[i] <= 0)
            continue;
        const int pageNumber = pageNumberOf(i);
        // With page 6 current and pages 4 and 5 level, 5 replaces 4 as the nearer one. With page 5
        // current and pages 4 and 6 level, 4 stays because it was met first.
        if (!best || fractions[i] > fractions[pageIndexOf(*best)]
            || (fractions[i] == fractions[pageIndexOf(*best)]
                && std::abs(pageNumber - current) < std::abs(*best - current)))
            best = pageNumber;
    }
    // evaluate() comes here only when some page has a share above 0, so the fallback does not
    // apply to its calls.
    return best.value_or(current);
}
