#pragma once

#include "document_view/model/document_layout.h"

#include <QList>
#include <QSet>

// Page images held by the view stay within 100 MiB together.
constexpr qint64 kPageImageByteLimit = 0x6400000;

// One image held for a page, as the budget sees it.
struct HeldPageImage {
    int pageIndex = 0;                 // 0-based
    qint64 byteSize = 0;               // width × height × 4
    bool inCacheArea = false;          // whether its page meets the cache area
    double distanceToCurrentPage = 0;  // from its page's centre to the current page's centre, in units
    bool inView = false;               // whether its page meets the visible area
    bool isPreview = true;             // the whole page's preview, or an image of a part of it
    bool previewAllowed = true;        // for a preview: whether the preview plan keeps one for its page
};

// The positions in `images` of the images to release so that the total comes within `byteLimit`,
// and no more than needed. First those of pages outside the cache area; then, in the cache area,
// the images of parts of pages out of view, previews the preview plan no longer keeps, and
// previews of pages out of view; within each, those of the page farthest from the current page
// first (in the given order among equally far ones). An image of what shows and a preview the
// plan keeps for a page in view are never released.
QList<int> imagesToRelease(const QList<HeldPageImage>& images, qint64 byteLimit = kPageImageByteLimit);

// A page meeting the cache area, as the preview plan sees it.
struct PreviewCandidate {
    int pageIndex = 0;                 // 0-based
    qint64 previewBytes = 0;           // its preview's size in memory
    bool inView = false;               // whether it meets the visible area
    double distanceToCurrentPage = 0;  // between page centres, in units
};

// The pages that may hold a preview, so that their previews and `reservedBytes` (the images of
// what shows at the screen's resolution) stay within `byteLimit` together: pages in view first,
// then the others, each group nearest to the current page first. A page whose preview does not
// fit in what is left gets none; a farther page with a smaller preview still may. When every
// candidate fits, that is all of them.
QSet<int> pagesAllowedAPreview(const QList<PreviewCandidate>& candidates, qint64 reservedBytes,
                               qint64 byteLimit = kPageImageByteLimit);

// The distance between the centres of two pages (0-based), or 0 when either is not in the layout.
double pageCentreDistance(const DocumentLayout& layout, int pageIndex, int otherPageIndex);
