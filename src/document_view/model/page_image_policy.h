#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Which page images are worth making: previews at a fixed resolution for every page near the
// visible area, and sharp images of the visible part only when the preview is too coarse.

// Previews are made at 200 dpi: 200/72 pixels per point.
constexpr double kPreviewPixelsPerPoint = 200.0 / 72.0;
// A page whose larger side exceeds this many points is previewed with that side at this many pixels.
constexpr double kLargePagePreviewPixels = 2000.0;

// The area whose pages are drawn and rendered: the visible area grown by its own width to the left
// and right and by its own height above and below.
QRectF cacheArea(const QRectF& visibleArea);

// The preview's pixels per point for a page of `pageSize` points.
double previewScale(QSizeF pageSize);

// Whether the preview looks coarse at this zoom on this display, so that a sharp image of the
// visible part is needed.
bool needsSharpImage(double zoom, double devicePixelRatio, double previewScale);

// What an image of `pixelSize` holds in memory: 4 bytes per pixel.
qint64 imageByteSize(QSize pixelSize);
