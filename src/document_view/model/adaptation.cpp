#include "document_view/model/adaptation.h"
#include "document_view/model/page_numbering.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
double adaptedZoom(const AdaptationInput& input)
{
    const double zoom = input.transform.zoom();
    const double minimum = input.newMinimumZoom;
    const bool usable = minimum > 0 && std::isfinite(minimum);
    if (usable && (zoom < minimum || zoom == input.oldMinimumZoom))
        return minimum;
    return zoom;
}

// Whether the point lies on the rectangle when moved to the right by up to `reach` units.
bool liesOnWithinReach(QPointF point, const QRectF& rect, double reach)
{
    return point.y() >= rect.top() && point.y() <= rect.bottom() && point.x() <= rect.right()
           && point.x() + reach >= rect.left();
}

// The page (0-based) that anchors the corner point: the current page, the previous or the next one,
// whichever the point lies on first, else the current page.
int anchorPageIndex(const DocumentLayout& layout, QPointF point, double reach, int currentPage)
{
    const int current = pageIndexOf(std::clamp(currentPage, 1, std::max(layout.pageCount(), 1)));
    const std::array<int, 3> candidates{current, current - 1, current + 1};
    for (int index : candidates) {
        if (layout.isValidPageIndex(index) && liesOnWithinReach(point, layout.pageRect(index), reach))
            return index;
    }
    return current;
}

double relativeCoordinate(double value, double start, double length)
{
    return length > 0 ? (value - start) / length : value - start;
}

double absoluteCoordinate(double relative, double start, double length, double oldLength)
{
    return oldLength > 0 ? start + relative * length : start + relative;
}

// The place in the new layout of the same spot of the anchoring page as `point` in the old one.
QPointF mapThroughPage(const AdaptationInput& input, QPointF point)
{
    const int index = anchorPageIndex(input.oldLayout, point, kAdaptationPageSearchPixels / input.transform.zoom(),
                                      input.currentPage);
    if (!input.oldLayout.isValidPageIndex(index) || !input.newLayout.isValidPageIndex(index))
        return point;
    const QRectF oldRect = input.oldLayout.pageRect(index);
    const QRectF newRect = input.newLayout.pageRect(index);
    const double x = relativeCoordinate(point.x(), oldRect.left(), oldRect.width());
    const double y = relativeCoordinate(point.y(), oldRect.top(), oldRect.height());
    return {absoluteCoordinate(x, newRect.left(), newRect.width(), oldRect.width()),
            absoluteCoordinate(y, newRect.top(), newRect.height(), oldRect.height())};
}
}  // namespace

AdaptationResult adaptToChange(const AdaptationInput& input)
{
    AdaptationResult result;
    result.layoutChanged = !(input.oldLayout == input.newLayout);
    if (!(input.transform.zoom() > 0))
        return {input.transform, result.layoutChanged};

    const double zoom = adaptedZoom(input);
    QPointF corner = input.transform.toDocument(QPointF(0, 0));
    if (result.layoutChanged)
        corner = mapThroughPage(input, corner);
    result.transform = clampTransform(ViewTransform(zoom, -corner * zoom), input.newLayout.documentSize(),
                                      input.newViewSize, input.anchor);
    return result;
}
