#pragma once

#include "document_view/model/boundary_clamping.h"
#include "document_view/model/document_layout.h"
#include "document_view/model/view_transform.h"

#include <QSizeF>

// The view before and after a change of its size or of the document's layout.
struct AdaptationInput {
    DocumentLayout oldLayout;
    DocumentLayout newLayout;
    QSizeF oldViewSize;
    QSizeF newViewSize;
    ViewTransform transform;              // shown before the change
    double oldMinimumZoom = 1.0;          // the minimum zoom before the change
    double newMinimumZoom = 1.0;          // the minimum zoom after it
    int currentPage = 1;                  // 1-based
    PageAnchor anchor = PageAnchor::Top;  // where the spare room goes when clamping
};

struct AdaptationResult {
    ViewTransform transform;     // clamped
    bool layoutChanged = false;  // partial page images no longer fit and are to be released
};

// Keeps the user's place across a resize or a layout change, at once. The zoom becomes the new
// minimum zoom when it is below it, or when it was exactly the old minimum (the view stays "fitted");
// otherwise it stays. After a resize the document point at the view's top-left corner stays there.
// After a layout change that point is taken relative to the page it lies on (the current page, else
// the previous or the next one, looking up to 500 pixels to the right of the point) and the same
// relative place of that page's new rectangle goes to the top-left corner.
AdaptationResult adaptToChange(const AdaptationInput& input);

// How far to the right of the corner point a page is looked for, in pixels.
constexpr double kAdaptationPageSearchPixels = 500.0;
