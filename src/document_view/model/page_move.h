#pragma once

#include "document_view/model/boundary_clamping.h"
#include "document_view/model/document_layout.h"
#include "document_view/model/view_transform.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

// Where a page move goes: the page, the number it heads for, and the transform it ends at.
struct PageMovePlan {
    int pageNumber = 1;  // 1-based page moved to, within the document
    int goToTarget = 1;  // the page moved to, or the number asked for when it was below 1
    PageAnchor anchor = PageAnchor::Top;
    QRectF shownPart;      // the part of the page's area that is brought into view, in document units
    ViewTransform target;  // already clamped with the anchor's margins
};

// A move to page `requestedPage` (1-based, any number) from the transform shown now, which is never
// a zoom in: it zooms out only when the page with its margins is wider than the visible width.
// A request past the last page goes to the last page with the bottom anchor unless `givenAnchor`
// says otherwise; without a given anchor the page's area takes in the current boundary margins.
// Returns nothing for a document without pages or a view without size.
std::optional<PageMovePlan> planPageMove(const DocumentLayout& layout, QSizeF viewSize, const ViewTransform& current,
                                         const BoundaryMargins& currentMargins, int requestedPage,
                                         std::optional<PageAnchor> givenAnchor = std::nullopt);
