/*
 * Shifts a view transform so that the view stays on the document, leaving the zoom as it is.
 * clampTransform works in document units: it widens the document by boundaryMargins, moves the
 * start of the visible area into that range with clampedStart on each axis, and turns the result
 * back into a pixel offset.
 */
#include "document_view/model/boundary_clamping.h"

#include <algorithm>
#include <cmath>

namespace {
double spareLength(double documentLength, double viewLength, double zoom)
{
    // A document 100 units long at zoom 2 in a view of 300 pixels leaves 100 pixels spare, which
    // is 50 units.
    return documentLength * zoom < viewLength ? (viewLength - documentLength * zoom) / zoom : 0.0;
}

// The clamped start of the visible part along one axis, in document units.
double clampedStart(double start, double visibleLength, double rangeStart, double rangeEnd)
{
    const double rangeLength = rangeEnd - rangeStart;
    // This case must be taken first, as std::clamp needs its upper bound not to lie below the
    // lower one. With 150 units visible and a range from -25 to 125, the start is -25.
    if (visibleLength >= rangeLength)
        return rangeStart - (visibleLength - rangeLength) / 2;
    return std::clamp(start, rangeStart, rangeEnd - visibleLength);
}
}  // namespace

BoundaryMargins boundaryMargins(QSizeF documentSize, QSizeF viewSize, double zoom, PageAnchor anchor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return {};
    const double spareWidth = spareLength(documentSize.width(), viewSize.width(), zoom);
    const double spareHeight = spareLength(documentSize.height(), viewSize.height(), zoom);
    BoundaryMargins margins;
    margins.left = margins.right = spareWidth / 2;
    if (anchor == PageAnchor::Bottom) {
        margins.top = spareHeight;
    } else {
        margins.top = margins.bottom = spareHeight / 2;
    }
    return margins;
}

ViewTransform clampTransform(const ViewTransform& transform, QSizeF documentSize, QSizeF viewSize, PageAnchor anchor)
{
    const double zoom = transform.zoom();
    if (!(zoom > 0) || !std::isfinite(zoom))
        return transform;
    const BoundaryMargins margins = boundaryMargins(documentSize, viewSize, zoom, anchor);
    const QRectF visible = transform.visibleArea(viewSize);
    const double x = clampedStart(visible.left(), visible.width(), -margins.left, documentSize.width() + margins.right);
    const double y =
        clampedStart(visible.top(), visible.height(), -margins.top, documentSize.height() + margins.bottom);
    return ViewTransform(zoom, -QPointF(x, y) * zoom);
}
