/*
 * Blurs an image by running three box filters over its rows and columns, with widths chosen from
 * sigma. Each line is copied to a scratch buffer and written back averaged, using a running sum
 * whose cost per pixel does not depend on the radius.
 */
#include "theme/image_blur.h"

#include <QImage>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose combination approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd so that a box has a centre pixel and does not shift the image.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // The number of narrower boxes that brings the combined variance closest to sigma squared. For
    // sigma 2, ideal is 4.12, lower 3 and upper 5; m is 1.5, rounded to 2, so the widths are 3, 3
    // and 5.
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int lowerCount = static_cast<int>(std::round(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One running-sum box blur of radius `r`, one channel at a time, from `count` contiguous
// values into `count` values spaced `targetStride` apart.
void boxBlurLine(const quint32* source, quint32* target, int count, int targetStride, int r)
{
    const int width = 2 * r + 1;
    for (int channel = 0; channel < 4; ++channel) {
        const int shift = channel * 8;
        auto value = [&](int i) -> int {
            if (i < 0 || i >= count)
                return 0;
            return static_cast<int>((source[i] >> shift) & 0xFF);
        };
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += value(i);
        for (int i = 0; i < count; ++i) {
            // Adding half the width rounds to nearest. The sum is at most 255 * width, so the
            // result fits its 8 bits and cannot spill into the next channel. Pixels outside count
            // as 0 but the divisor stays, which fades the edges.
            const quint32 averaged = static_cast<quint32>((sum + width / 2) / width);
            quint32& out = target[i * targetStride];
            out = (out & ~(0xFFu << shift)) | (averaged << shift);
            // Slides the window from i-r..i+r to the next pixel: one value enters, one leaves.
            sum += value(i + r + 1) - value(i - r);
        }
    }
}

void boxBlurPass(QImage& image, std::vector<quint32>& scratch, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    const int lines = horizontal ? h : w;
    const int count = horizontal ? w : h;
    const int step = horizontal ? 1 : stride;
    scratch.resize(static_cast<std::size_t>(count));
    for (int line = 0; line < lines; ++line) {
        quint32* start = horizontal ? pixels + line * stride : pixels + line;
        // The blur writes over this line, so it has to read from a copy, or already averaged
        // pixels would enter the sum.
        for (int i = 0; i < count; ++i)
            scratch[static_cast<std::size_t>(i)] = start[i * step];
        boxBlurLine(scratch.data(), start, count, step, radius);
    }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma)
{
    if (sigma <= 0.2 || image.isNull())
        return;
    // The passes treat a pixel as four 8-bit channels in 32 bits. Premultiplied colour keeps
    // transparent pixels from bleeding their hue into the average.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<quint32> scratch;
    for (int width : boxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        // A width of 1 changes nothing; sigma 1, for example, gives widths 1, 1 and 3, so one box
        // does the work.
        if (radius <= 0)
            continue;
        boxBlurPass(image, scratch, radius, true);
        boxBlurPass(image, scratch, radius, false);
    }
}
