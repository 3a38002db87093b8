#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPdfDocument;

// Renders page `page` of `document` scaled to `pageImageSize` pixels, of which only
// the pixel rectangle `clip` of that scaled page is returned (an empty clip: the whole
// page). The page is drawn as shown (its rotation applied) with its annotations on an
// opaque white background; the image has 4 bytes per pixel. Null when the page or the
// sizes are unusable.
QImage renderPdfPage(QPdfDocument& document, int page, QSize pageImageSize, QRect clip);
