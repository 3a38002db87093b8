#include "engine/helper/pdf_image_on_white.h"

#include <algorithm>

namespace {

QRgb blendedOverWhite(QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    const auto channel = [alpha](int value) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; };
    return qRgb(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
}

bool isOpaque(QRgb pixel)
{
    return pixel >= 0xFF000000u;
}

bool isUntouched(QRgb pixel)
{
    return pixel < 0x01000000u;
}

// A page's row is mostly runs of untouched pixels (the paper) and of opaque ones (ink, pictures),
// with the edges of what is drawn between them: runs are copied or filled whole, which takes a
// fraction of the time of a decision for every pixel.
void rowOnWhite(const QRgb* from, QRgb* to, int width)
{
    int x = 0;
    while (x < width) {
        int end = x;
        while (end < width && isUntouched(from[end]))
            ++end;
        std::fill(to + x, to + end, 0xFFFFFFFFu);
        x = end;
        while (end < width && isOpaque(from[end]))
            ++end;
        if (to != from)
            std::copy(from + x, from + end, to + x);
        x = end;
        while (x < width && !isUntouched(from[x]) && !isOpaque(from[x])) {
            to[x] = blendedOverWhite(from[x]);
            ++x;
        }
    }
}

}  // namespace

// Most of a page is either drawn over (opaque) or not drawn at all (transparent).
QRgb pdfPixelOnWhite(QRgb pixel)
{
    if (isOpaque(pixel))
        return pixel;
    return isUntouched(pixel) ? 0xFFFFFFFFu : blendedOverWhite(pixel);
}

QImage pdfImageOnWhite(QImage image, const PdfImageAllocator& allocate)
{
    if (image.isNull())
        return image;
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    QImage target = allocate ? allocate(image.size()) : QImage();
    if (allocate && (target.isNull() || target.size() != image.size() || target.depth() != 32))
        return {};
    QImage& drawn = allocate ? target : image;
    // Rows are reached through their start and stride, taken once: the image's own accessors
    // are calls into the toolkit, too many for a loop over every pixel.
    const int width = image.width();
    const int height = image.height();
    uchar* toBits = drawn.bits();
    const uchar* fromBits = allocate ? image.constBits() : toBits;
    const qsizetype toStride = drawn.bytesPerLine();
    const qsizetype fromStride = allocate ? image.bytesPerLine() : toStride;
    for (int y = 0; y < height; ++y)
        rowOnWhite(reinterpret_cast<const QRgb*>(fromBits + y * fromStride),
                   reinterpret_cast<QRgb*>(toBits + y * toStride), width);
    // Every pixel is opaque now, so straight and premultiplied alpha are the same.
    if (drawn.format() != QImage::Format_ARGB32_Premultiplied)
        drawn.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return drawn;
}
