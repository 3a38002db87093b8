#pragma once

class QImage;

// Blurs a premultiplied ARGB image in place with three box blurs in each direction, which
// together come within a few percent of a Gaussian of standard deviation `sigma` pixels.
// Pixels beyond the image's edges count as transparent.
void gaussianBlur(QImage& image, double sigma);
