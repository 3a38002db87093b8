/*
 * Turns a requested page number into a complete plan for moving the view there. The number is
 * first resolved to an existing page and an anchor, then the page's area is cut to the height
 * visible at the current zoom. That part sets the final zoom and centre, and clamping comes last,
 * so the target may be shifted from the part's centre.
 */
#include "document_view/model/page_move.h"
#include "document_view/model/page_numbering.h"

#include <algorithm>

namespace {
struct ResolvedPage {
    int pageNumber;
    PageAnchor anchor;
};

ResolvedPage resolveRequestedPage(int requestedPage, int pageCount, std::optional<PageAnchor> givenAnchor)
{
    // The first page is tested first, so in a one-page document request 1 anchors at the top and
    // request 2 at the bottom.
    if (requestedPage <= 1)
        return {1, givenAnchor.value_or(PageAnchor::Top)};
    // Asking for exactly the last page also gives the bottom anchor by default.
    if (requestedPage >= pageCount)
        return {pageCount, givenAnchor.value_or(PageAnchor::Bottom)};
    return {requestedPage, givenAnchor.value_or(PageAnchor::Top)};
}

QRectF shownPartOf(const QRectF& area, double visibleHeight, PageAnchor anchor)
{
    const double height = std::min(area.height(), visibleHeight);
    // For an area from 100 to 900 and a visible height of 300, the bottom anchor starts the part
    // at 600.
    const double top = anchor == PageAnchor::Top ? area.top() : area.bottom() - height;
    return QRectF(area.left(), top, area.width(), height);
}
}  // namespace

std::optional<PageMovePlan> planPageMove(const DocumentLayout& layout, QSizeF viewSize, const ViewTransform& current,
                                         const BoundaryMargins& currentMargins, int requestedPage,
                                         std::optional<PageAnchor> givenAnchor)
{
    if (layout.pageCount() == 0 || viewSize.isEmpty() || !(current.zoom() > 0))
        return std::nullopt;

    const ResolvedPage page = resolveRequestedPage(requestedPage, layout.pageCount(), givenAnchor);
    const double margin = DocumentLayout::kPageMargin;
    QRectF area = layout.pageRect(pageIndexOf(page.pageNumber)).adjusted(-margin, -margin, margin, margin);
    if (!givenAnchor)
        area.adjust(-currentMargins.left, -currentMargins.top, currentMargins.right, currentMargins.bottom);

    const QRectF part = shownPartOf(area, viewSize.height() / current.zoom(), page.anchor);
    // The part is no taller than the view at the current zoom, so in effect only its width can
    // force a zoom out: 1000 units in an 800 pixel view give 0.8.
    const double zoom = std::min({viewSize.width() / part.width(), viewSize.height() / part.height(), current.zoom()});

    PageMovePlan plan;
    plan.pageNumber = page.pageNumber;
    // Request 0 moves to page 1 but keeps 0 as its target; request 99 of 10 pages gives 10 for
    // both.
    plan.goToTarget = requestedPage < 1 ? requestedPage : page.pageNumber;
    plan.anchor = page.anchor;
    plan.shownPart = part;
    plan.target = clampTransform(ViewTransform::centredOn(part.center(), zoom, viewSize), layout.documentSize(),
                                 viewSize, page.anchor);
    return plan;
}
