#pragma once

#include "document_view/model/document_layout.h"

#include <QList>

// Page images held by the view stay within 100 MiB together.
constexpr qint64 kPageImageByteLimit = 0x6400000;

// One image held for a page, as the budget sees it.
struct HeldPageImage {
    int pageIndex = 0;                  // 0-based
    qint64 byteSize = 0;                // width × height × 4
    bool inCacheArea = false;           // whether its page meets the cache area
    double distanceToCurrentPage = 0;   // from its page's centre to the current page's centre, in units
};

// The positions in `images` of the images to release so that the total comes within `byteLimit`:
// only images of pages outside the cache area, those of the page farthest from the current page
// first (in the given order among equally far ones), and no more than needed. When the images of
// pages inside the cache area alone exceed the limit, every image outside it is released.
QList<int> imagesToRelease(const QList<HeldPageImage>& images, qint64 byteLimit = kPageImageByteLimit);

// The distance between the centres of two pages (0-based), or 0 when either is not in the layout.
double pageCentreDistance(const DocumentLayout& layout, int pageIndex, int otherPageIndex);
