#include "engine/helper/pdf_page_renderer.h"

#include "engine/helper/pdf_file_bytes.h"
#include "engine/helper/pdf_image_on_white.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <optional>

namespace {

// Images above this many pixels are refused rather than allocated.
constexpr qint64 maximumPixels = qint64(16384) * 16384;

QPdfDocumentRenderOptions baseOptions()
{
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    return options;
}

// How the module renders a rectangle of a page: some versions scale a clip of width w
// by (w - 1) / w, so the rectangle handed to it must be one pixel wider and taller to get
// the exact scale. Which kind this module is gets measured once, on a page with a known
// edge; nullopt means neither way works and the whole page is rendered and cut instead.
QByteArray calibrationPdf()
{
    // A 100 x 100 point page, black where x >= 50 and y < 50 (y up), so its corner is
    // at (50, 50) from the top-left as shown.
    return pdf_file_bytes::file({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        pdf_file_bytes::stream("0 g 50 0 50 50 re f"),
    });
}

QImage renderClipped(QPdfDocument& document, int pageIndex, QSize pageImageSize, QRect clip, int clipGrowth)
{
    QPdfDocumentRenderOptions options = baseOptions();
    options.setScaledSize(pageImageSize);
    options.setScaledClipRect(clip.adjusted(0, 0, clipGrowth, clipGrowth));
    return document.render(pageIndex, clip.size(), options);
}

// The first dark pixel along row `y`, and along column `x`.
QPoint darkCorner(const QImage& image, int x, int y)
{
    QPoint corner(-1, -1);
    for (int i = 0; i < image.width() && corner.x() < 0; ++i)
        if (qAlpha(image.pixel(i, y)) > 128)
            corner.setX(i);
    for (int i = 0; i < image.height() && corner.y() < 0; ++i)
        if (qAlpha(image.pixel(x, i)) > 128)
            corner.setY(i);
    return corner;
}

std::optional<int> measureClipGrowth()
{
    QByteArray bytes = calibrationPdf();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return std::nullopt;
    // At 10 pixels per point the corner is at (500, 500); the clip starts at (400, 400).
    const QSize pageImageSize(1000, 1000);
    const QRect clip(400, 400, 200, 200);
    for (int growth : {1, 0}) {
        const QImage image = renderClipped(document, 0, pageImageSize, clip, growth);
        if (image.isNull())
            continue;
        const QPoint corner = darkCorner(image, 150, 150);
        if (qAbs(corner.x() - 100) <= 1 && qAbs(corner.y() - 100) <= 1)
            return growth;
    }
    return std::nullopt;
}

const std::optional<int>& clipGrowth()
{
    static const std::optional<int> growth = measureClipGrowth();
    return growth;
}

}  // namespace

QImage renderPdfPage(QPdfDocument& document, int pageIndex, QSize pageImageSize, QRect clip,
                     const PdfImageAllocator& allocate)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount() || pageImageSize.isEmpty())
        return {};
    const QSize imageSize = clip.isEmpty() ? pageImageSize : clip.size();
    if (qint64(imageSize.width()) * imageSize.height() > maximumPixels)
        return {};
    if (clip.isEmpty())
        return pdfImageOnWhite(document.render(pageIndex, pageImageSize, baseOptions()), allocate);
    if (const std::optional<int>& growth = clipGrowth())
        return pdfImageOnWhite(renderClipped(document, pageIndex, pageImageSize, clip, *growth), allocate);
    if (qint64(pageImageSize.width()) * pageImageSize.height() > maximumPixels)
        return {};
    return pdfImageOnWhite(document.render(pageIndex, pageImageSize, baseOptions()).copy(clip), allocate);
}
