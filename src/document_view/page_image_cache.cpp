/*
 * Keeps a preview and a partial image per page, together with the cancel flags of the requests for
 * them. Dropping an image or its page first cancels the matching request, so work for something no
 * longer wanted is told to stop. Lookups that find no entry do nothing.
 */
#include "document_view/page_image_cache.h"

#include "document_view/model/page_image_policy.h"

qint64 PageImages::byteSize() const
{
    return (preview.isNull() ? 0 : imageByteSize(preview.size()))
           + (partial.isNull() ? 0 : imageByteSize(partial.size()));
}

const PageImages* PageImageCache::find(int pageIndex) const
{
    const auto it = _pages.constFind(pageIndex);
    return it == _pages.constEnd() ? nullptr : &it.value();
}

// The pointer leads into the container, so it must not be kept across release, clear or markStale,
// which can remove the entry.
PageImages* PageImageCache::findMutable(int pageIndex)
{
    const auto it = _pages.find(pageIndex);
    return it == _pages.end() ? nullptr : &it.value();
}

void PageImageCache::cancelRequests(int pageIndex)
{
    if (PageImages* images = findMutable(pageIndex)) {
        _cancel(images->previewRequest);
        _cancel(images->partialRequest);
    }
}

qint64 PageImageCache::totalBytes() const
{
    qint64 total = 0;
    for (const PageImages& images : _pages)
        total += images.byteSize();
    return total;
}

// The flag is set before this reference to it is dropped, since other holders see the cancel only
// through the shared value. A second call finds no flag and does nothing.
void PageImageCache::_cancel(PdfCancelFlag& flag)
{
    if (flag)
        flag->store(true);
    flag.reset();
}

void PageImageCache::release(int pageIndex)
{
    cancelRequests(pageIndex);
    _pages.remove(pageIndex);
}

void PageImageCache::clear()
{
    for (PageImages& images : _pages) {
        _cancel(images.previewRequest);
        _cancel(images.partialRequest);
    }
    _pages.clear();
}

void PageImageCache::markStale(int pageCount)
{
    // erase already gives the next entry, so the loop advances by itself only for pages it keeps.
    for (auto it = _pages.begin(); it != _pages.end();) {
        _cancel(it->previewRequest);
        _cancel(it->partialRequest);
        if (it.key() >= pageCount) {
            it = _pages.erase(it);
            continue;
        }
        // Images stay in place but count as stale; a page without an image has nothing to mark.
        it->previewStale = !it->preview.isNull();
        it->partialStale = !it->partial.isNull();
        it->previewFailed = false;
        ++it;
    }
}

// Only the partial image and its geometry go; the entry and its preview remain.
void PageImageCache::releasePartial(int pageIndex)
{
    auto it = _pages.find(pageIndex);
    if (it == _pages.end())
        return;
    _cancel(it->partialRequest);
    it->partial = QImage();
    it->partialRect = QRectF();
    it->partialScale = 0;
    it->partialPageImageSize = QSize();
    it->partialClip = QRect();
}

void PageImageCache::releasePreview(int pageIndex)
{
    auto it = _pages.find(pageIndex);
    if (it == _pages.end())
        return;
    _cancel(it->previewRequest);
    it->preview = QImage();
    it->previewScale = 0;
    it->previewPageSize = QSizeF();
}

// The preview and its request are kept, while a preview that failed before may be tried again.
void PageImageCache::pageResized(int pageIndex)
{
    PageImages* images = findMutable(pageIndex);
    if (!images)
        return;
    images->previewFailed = false;
    releasePartial(pageIndex);
}
