#pragma once

#include "document_view/model/view_transform.h"

#include <QSizeF>

// Where the spare room goes when the document is shorter than the view: shared by both ends,
// or, for a move to the last page, all of it above the document.
enum class PageAnchor { Top, Bottom };

// Extra room around the document, per side, in document units.
struct BoundaryMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const BoundaryMargins& other) const = default;
};

// Along each axis where the document at `zoom` is shorter than the view, the spare length in
// document units is split between both sides (vertically all above with the bottom anchor);
// along the other axes the margins are 0.
BoundaryMargins boundaryMargins(QSizeF documentSize, QSizeF viewSize, double zoom, PageAnchor anchor = PageAnchor::Top);

// Keeps the visible area inside the document grown by the boundary margins for the transform's
// zoom: where the visible length is at least that range the range is centred in the view,
// otherwise the visible area is shifted by the least amount that puts it inside.
ViewTransform clampTransform(const ViewTransform& transform, QSizeF documentSize, QSizeF viewSize,
                             PageAnchor anchor = PageAnchor::Top);
