/*
 * Compares the images held for a page with the view's current layout and zoom, so a preview made
 * for another page size or a partial image from another zoom does not count.
 */
#include "page_sharpness.h"

#include "document_view/model/page_image_policy.h"
#include "document_view/pdf_document_view.h"

#include <algorithm>
#include <cmath>

namespace {
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}
}  // namespace

bool isPageSharp(const PdfDocumentView& view, int pageIndex)
{
    const auto& navigator = view.navigator();
    const PageImages* images = view.images().find(pageIndex);
    const QRectF pageRect = navigator.layout().pageRect(pageIndex);
    if (!images || images->preview.isNull() || images->previewPageSize != pageRect.size()
        || !nearlyEqual(images->previewScale, previewScale(pageRect.size())))
        return false;
    const double screenScale = navigator.zoom() * view.devicePixelRatioF();
    if (!needsSharpImage(navigator.zoom(), view.devicePixelRatioF(), images->previewScale))
        return true;
    const QRectF visiblePart = pageRect.intersected(navigator.visibleArea());
    // With no part of the page in view, the preview alone is enough.
    if (visiblePart.isEmpty())
        return true;
    // One device pixel in layout units, so that rounding at the edges does not fail the test: zoom
    // 1.5 at pixel ratio 2 gives 1/3.
    const double slack = 1.0 / screenScale;
    return !images->partial.isNull() && nearlyEqual(images->partialScale, screenScale)
           && images->partialRect.translated(pageRect.topLeft())
                  .adjusted(-slack, -slack, slack, slack)
                  .contains(visiblePart);
}

bool isPreviewPending(const PdfDocumentView& view, int pageIndex)
{
    const PageImages* images = view.images().find(pageIndex);
    return images && images->previewRequest != nullptr;
}
