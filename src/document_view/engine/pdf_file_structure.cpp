#include "document_view/engine/pdf_file_structure.h"

#ifdef ORVALIS_HAVE_QPDF
// Only the parser's shared_ptr-based interface is used, not its older pointer holder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <vector>

struct PdfFileStructure::Parsed {
    QPDF pdf;
    std::vector<QPDFObjectHandle> pages;
};

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(std::FILE* stream, const QString& description)
{
    if (!stream)
        return nullptr;
    std::unique_ptr<PdfFileStructure> structure(new PdfFileStructure);
    structure->_parsed = std::make_unique<Parsed>();
    try {
        QPDF& pdf = structure->_parsed->pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(description.toUtf8().constData(), stream, true);
        structure->_parsed->pages = pdf.getAllPages();
    } catch (const std::exception&) {
        return nullptr;
    }
    return structure;
}

int PdfFileStructure::pageCount() const
{
    return static_cast<int>(_parsed->pages.size());
}

// A box entry of a page as the engine reads it: normalized, or nullopt when absent or empty.
static std::optional<QRectF> pageBox(QPDFPageObjectHelper& page, const char* key)
{
    QPDFObjectHandle entry = page.getAttribute(key, false);
    if (!entry.isRectangle())
        return std::nullopt;
    const QPDFObjectHandle::Rectangle r = entry.getArrayAsRectangle();
    const QRectF box = QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury)).normalized();
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    return box;
}

static int pageRotation(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle entry = page.getAttribute("/Rotate", false);
    if (!entry.isNumber())
        return 0;
    int quarterTurns = static_cast<int>(entry.getNumericValue()) / 90 % 4;
    if (quarterTurns < 0)
        quarterTurns += 4;
    return quarterTurns * 90;
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int page) const
{
    if (page < 0 || page >= pageCount())
        return std::nullopt;
    try {
        QPDFPageObjectHelper helper(_parsed->pages[static_cast<size_t>(page)]);
        // The visible box is the crop box clipped to the media box; a page without a
        // usable media box is US Letter.
        const QRectF media = pageBox(helper, "/MediaBox").value_or(QRectF(0, 0, 612, 792));
        const std::optional<QRectF> crop = pageBox(helper, "/CropBox");
        PdfPageFrame frame;
        frame.box = crop ? crop->intersected(media) : media;
        frame.rotation = pageRotation(helper);
        return frame;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<quint32> PdfFileStructure::permissions() const
{
    try {
        int revision = 0;
        int permissionWord = 0;
        if (!_parsed->pdf.isEncrypted(revision, permissionWord))
            return std::nullopt;
        return static_cast<quint32>(permissionWord);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

#else

struct PdfFileStructure::Parsed {};

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(std::FILE* stream, const QString&)
{
    if (stream)
        std::fclose(stream);
    return nullptr;
}

int PdfFileStructure::pageCount() const { return 0; }
std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int) const { return std::nullopt; }
std::optional<quint32> PdfFileStructure::permissions() const { return std::nullopt; }

#endif
