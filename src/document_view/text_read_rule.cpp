#include "document_view/text_read_rule.h"

QList<int> pagesToReadTextOf(const DocumentLayout& layout, const QRectF& visibleArea, const PageImageCache& images,
                             bool settled)
{
    QList<int> pageIndices;
    if (!settled)
        return pageIndices;
    const DocumentLayout::PageSpan span = layout.pagesAlongside(visibleArea);
    for (int i = span.first; i < span.end; ++i) {
        const PageImages* pageImages = images.find(i);
        if (pageImages && !pageImages->preview.isNull() && layout.pageRect(i).intersects(visibleArea))
            pageIndices.append(i);
    }
    return pageIndices;
}
