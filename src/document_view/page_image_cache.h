#pragma once

#include "engine/api/document_engine.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>

// The images the view holds for one page: a preview of the whole page at a fixed
// resolution, and a sharp image of the part of the page that was visible.
struct PageImages {
    QImage preview;
    double previewScale = 0;       // pixels per point it was rendered at
    QSizeF previewPageSize;        // the page's size in points when it was rendered; another size makes it stale
    bool previewFailed = false;    // the engine drew nothing for this page at its present size
    PdfCancelFlag previewRequest;  // set while a preview render is pending

    QImage partial;
    QRectF partialRect;          // the page part it shows, in units from the page's top-left corner
    double partialScale = 0;     // device pixels per point
    QSize partialPageImageSize;  // the whole page's size in pixels at that scale
    QRect partialClip;           // the pixels of that whole page it holds
    PdfCancelFlag partialRequest;
    QSize partialRequestPageImageSize;  // what the pending partial render draws
    QRect partialRequestClip;

    // Drawn from the file as it was before it changed on disk: shown until a new image replaces
    // it, but never taken for the page as it is now.
    bool previewStale = false;
    bool partialStale = false;

    qint64 byteSize() const;
};

// Every page's images, with their byte total.
class PageImageCache {
public:
    // The page's entry, made empty if it has none yet.
    PageImages& entryFor(int pageIndex) { return _pages[pageIndex]; }
    const PageImages* find(int pageIndex) const;
    PageImages* findMutable(int pageIndex);
    QList<int> pageIndices() const { return _pages.keys(); }

    qint64 totalBytes() const;
    // Drops the images and cancels the pending renders of one page, or of every page.
    void release(int pageIndex);
    void clear();
    // Cancels the pending renders of one page and keeps its images.
    void cancelRequests(int pageIndex);
    // The file changed: every image held is kept as stale and every pending render cancelled;
    // pages from `pageCount` on, which the file has no more, lose their images.
    void markStale(int pageCount);
    // Drops the sharp partial image of one page, and cancels its pending render.
    void releasePartial(int pageIndex);
    // Drops the preview of one page, and cancels its pending render.
    void releasePreview(int pageIndex);
    // The page changed size: its sharp image no longer fits, and a page that drew nothing may
    // draw now. (Its preview, made for the old size, is drawn again by the scheduler.)
    void pageResized(int pageIndex);

private:
    static void _cancel(PdfCancelFlag& flag);
    QHash<int, PageImages> _pages;
};
