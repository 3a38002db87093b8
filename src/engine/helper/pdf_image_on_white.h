#pragma once

#include <QImage>
#include <QSize>
#include <functional>

// Makes the image a page is drawn in, for the result's size; see renderPdfPage.
using PdfImageAllocator = std::function<QImage(QSize)>;

// A pixel of the PDF module's straight-alpha image laid on white: opaque pixels stay, fully
// transparent ones become white, the others are blended, each channel rounded to nearest.
QRgb pdfPixelOnWhite(QRgb pixel);

// The module draws on a transparent image; the page is shown on white. Lays `image` on white
// in one pass over its rows, on this thread: a format conversion of a large image would be
// spread over the toolkit's thread pool and take processor time from the thread that asked.
// With `allocate`, the pass writes into the image it makes (null when that fails); without,
// into `image` itself. The result is opaque, in premultiplied format.
QImage pdfImageOnWhite(QImage image, const PdfImageAllocator& allocate = {});
