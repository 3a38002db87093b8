/*
 * Derives the cover zoom from the whole document's size and the page-fit zoom from one page with
 * its margins, each from ratios of view length to content length.
 */
#include "document_view/model/zoom_metrics.h"

#include <algorithm>
#include <cmath>

namespace {
double ratio(double viewLength, double contentLength)
{
    // An empty length gives 0 instead of dividing by zero; a page fit of 0 is then left unset
    // below.
    return contentLength > 0 ? viewLength / contentLength : 0.0;
}
}  // namespace

ZoomMetrics ZoomMetrics::compute(const DocumentLayout& layout, QSizeF viewSize, std::optional<int> pageNumber)
{
    ZoomMetrics metrics;
    // A document without pages is only its margins; it keeps 1.0 rather than being blown up.
    if (layout.pageCount() == 0)
        return metrics;
    const QSizeF documentSize = layout.documentSize();
    // The larger ratio fills both directions: a view of 800 × 600 on a document of 400 × 1200
    // gives max(2, 0.5) = 2.
    metrics._coverZoom =
        std::max(ratio(viewSize.width(), documentSize.width()), ratio(viewSize.height(), documentSize.height()));

    if (pageNumber && layout.pageCount() > 0) {
        const int pageIndex = std::clamp(*pageNumber, 1, layout.pageCount()) - 1;
        const QSizeF page = layout.pageRect(pageIndex).size();
        const double margins = 2 * DocumentLayout::kPageMargin;
        const double pageFit = std::min(ratio(viewSize.width(), page.width() + margins),
                                        ratio(viewSize.height(), page.height() + margins));
        if (pageFit > 0 && std::isfinite(pageFit))
            metrics._pageFitZoom = pageFit;
    }
    return metrics;
}
