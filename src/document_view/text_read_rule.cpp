/*
 * Chooses the pages whose text is read, from the layout, the images held and how long the view has
 * stood still. The start time that TextReadRest keeps comes back in the demand that
 * pagesToReadTextNow weighs. No clock is read here; callers pass the time in.
 */
#include "document_view/text_read_rule.h"

#include <algorithm>

QList<int> pagesToReadTextOf(const DocumentLayout& layout, const QRectF& visibleArea, const PageImageCache& images,
                             bool settled)
{
    QList<int> pageIndices;
    if (!settled)
        return pageIndices;
    for (int i : pagesInView(layout, visibleArea)) {
        const PageImages* pageImages = images.find(i);
        if (pageImages && !pageImages->preview.isNull())
            pageIndices.append(i);
    }
    return pageIndices;
}

QList<int> pagesInView(const DocumentLayout& layout, const QRectF& visibleArea)
{
    QList<int> pageIndices;
    const DocumentLayout::PageSpan span = layout.pagesAlongside(visibleArea);
    for (int i = span.first; i < span.end; ++i) {
        if (layout.pageRect(i).intersects(visibleArea))
            pageIndices.append(i);
    }
    return pageIndices;
}

void TextReadRest::see(const std::optional<QList<int>>& standingOn, qint64 nowMs)
{
    if (!standingOn) {
        forget();
        return;
    }
    // The same pages keep their first time, so repeated calls do not put the read off. An empty
    // list counts as standing too, hence the test of _sinceMs.
    if (_sinceMs && *standingOn == _pages)
        return;
    _pages = *standingOn;
    _sinceMs = nowMs;
}

void TextReadRest::forget()
{
    _pages.clear();
    _sinceMs.reset();
}

std::optional<qint64> TextReadRest::dueAtMs() const
{
    if (!_sinceMs)
        return std::nullopt;
    return *_sinceMs + kRestMs;
}

QList<int> pagesToReadTextNow(const TextReadDemand& demand, qint64 nowMs)
{
    // Standing since 1000, pages are rested from 1500 on, the moment dueAtMs gives.
    const bool rested = demand.restingSinceMs && nowMs - *demand.restingSinceMs >= TextReadRest::kRestMs;
    QList<int> pages;
    for (int page : demand.readable) {
        const bool selected =
            demand.selectedPages && page >= demand.selectedPages->first && page <= demand.selectedPages->second;
        if (rested || selected || demand.assistiveToolAsked)
            pages.append(page);
    }
    // This page may be missing from `readable`; appended last, it needs the sort to restore page
    // order.
    if (demand.pointerPage && !pages.contains(*demand.pointerPage)) {
        pages.append(*demand.pointerPage);
        std::sort(pages.begin(), pages.end());
    }
    return pages;
}
