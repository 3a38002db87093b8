#pragma once

#include "engine/helper/pdf_image_on_white.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QPdfDocument;

// Renders page `pageIndex` of `document` scaled to `pageImageSize` pixels, of which only
// the pixel rectangle `clip` of that scaled page is returned (an empty clip: the whole
// page). The page is drawn as shown (its rotation applied) with its annotations on an
// opaque white background; the image has 4 bytes per pixel. Null when the page or the
// sizes are unusable. With `allocate`, the result is drawn into the image it makes for the
// result's size (null: the page is not drawn).
QImage renderPdfPage(QPdfDocument& document, int pageIndex, QSize pageImageSize, QRect clip,
                     const PdfImageAllocator& allocate = {});
