/*
 * Sets the area, resolution and memory size that page images are planned with, as functions
 * without state.
 */
#include "document_view/model/page_image_policy.h"

#include <algorithm>

QRectF cacheArea(const QRectF& visibleArea)
{
    const double w = visibleArea.width();
    const double h = visibleArea.height();
    return visibleArea.adjusted(-w, -h, w, h);
}

double previewScale(QSizeF pageSize)
{
    const double largerSide = std::max(pageSize.width(), pageSize.height());
    // A side of 4000 points gives 2000 / 4000 = 0.5 pixels per point.
    return largerSide > kLargePagePreviewPixels ? kLargePagePreviewPixels / largerSide : kPreviewPixelsPerPoint;
}

bool needsSharpImage(double zoom, double devicePixelRatio, double previewScale)
{
    return zoom * devicePixelRatio > previewScale;
}

qint64 imageByteSize(QSize pixelSize)
{
    if (pixelSize.isEmpty())
        return 0;
    // Widened before multiplying, because 30000 × 30000 × 4 overflows 32 bits.
    return qint64(pixelSize.width()) * qint64(pixelSize.height()) * 4;
}
