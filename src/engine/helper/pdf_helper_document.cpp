#include "engine/helper/pdf_helper_document.h"

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_file_structure.h"
#include "engine/helper/pdf_module_error.h"
#include "engine/helper/pdf_page_renderer.h"
#include "engine/helper/pdf_snapshot_device.h"
#include "platform/memory_release.h"

#include <QPdfDocument>

// The PDF module's document with the device it reads from.
struct PdfHelperDocument::ModuleDocument {
    PdfSnapshotDevice device;  // declared before the document, which reads from it
    QPdfDocument pdf;

    explicit ModuleDocument(std::shared_ptr<const PdfFileSnapshot> snapshot) : device(std::move(snapshot)) {}
};

namespace {
// Pages whose size one size reader reads before it is let go (see the header): a few kilobytes
// each. Loading the next one costs a load of the file and a walk of the page tree to the page
// asked for, tens of milliseconds for tens of thousands of pages, so it is not done often.
constexpr int kPagesPerSizeReader = 4000;
}  // namespace

PdfHelperDocument::PdfHelperDocument() = default;

PdfHelperDocument::~PdfHelperDocument()
{
    _structure.reset();
    _sizeReader.reset();
    _moduleDocument.reset();
    releaseFreedMemory();
}

std::unique_ptr<PdfHelperDocument::ModuleDocument>
PdfHelperDocument::_load(const std::shared_ptr<PdfFileSnapshot>& snapshot)
{
    auto document = std::make_unique<ModuleDocument>(snapshot);
    document->pdf.load(&document->device);
    return document;
}

std::unique_ptr<PdfHelperDocument> PdfHelperDocument::open(const QString& path, std::optional<PdfOpenFailure>& failure)
{
    return open(PdfFileSnapshot::open(path), path, failure);
}

std::unique_ptr<PdfHelperDocument> PdfHelperDocument::open(std::shared_ptr<PdfFileSnapshot> snapshot,
                                                           const QString& path, std::optional<PdfOpenFailure>& failure)
{
    if (!snapshot) {
        failure = pdfOpenFailure(PdfiumError::File);
        return nullptr;
    }
    std::unique_ptr<ModuleDocument> moduleDocument = _load(snapshot);
    QPdfDocument& pdf = moduleDocument->pdf;
    // The module reports a document without pages as an error with no error code; the
    // module did open it, so it is shown as an empty document.
    const bool openedWithoutPages =
        pdf.status() == QPdfDocument::Status::Error && pdf.error() == QPdfDocument::Error::None && pdf.pageCount() == 0;
    if (pdf.status() != QPdfDocument::Status::Ready && !openedWithoutPages) {
        failure = pdfOpenFailure(pdfiumErrorNumber(pdf.error()));
        return nullptr;
    }
    if (!snapshot->isUnchanged()) {
        failure = pdfOpenFailure(PdfiumError::File);
        return nullptr;
    }
    std::unique_ptr<PdfHelperDocument> document(new PdfHelperDocument);
    document->_pagesWithoutText = PdfPagesWithoutText(snapshot->version());
    document->_snapshot = std::move(snapshot);
    document->_moduleDocument = std::move(moduleDocument);
    document->_path = path;
    return document;
}

QPdfDocument& PdfHelperDocument::pdf()
{
    return _moduleDocument->pdf;
}

PdfFileStructure* PdfHelperDocument::_readStructure()
{
    if (!_structureRead) {
        _structureRead = true;
        _structure = PdfFileStructure::read(_snapshot, _path);
    }
    return _structure.get();
}

bool PdfHelperDocument::holdsStructureParser() const
{
    return _structure && _structure->holdsParser();
}

int PdfHelperDocument::pageCount() const
{
    return _moduleDocument->pdf.pageCount();
}

std::optional<PdfPageFrame> PdfHelperDocument::pageFrame(int pageIndex)
{
    return _frameOfShownPage(pageIndex, pdf().pagePointSize(pageIndex));
}

std::optional<PdfPageFrame> PdfHelperDocument::_frameOfShownPage(int pageIndex, QSizeF shown)
{
    if (!_readStructure())
        return std::nullopt;
    std::optional<PdfPageFrame> frame = _structure->pageFrame(pageIndex);
    // Only a frame that matches the page the PDF module shows describes that page.
    if (frame
        && (qAbs(frame->displaySize().width() - shown.width()) > 1
            || qAbs(frame->displaySize().height() - shown.height()) > 1))
        return std::nullopt;
    return frame;
}

PdfPageInfo PdfHelperDocument::firstPageSize() const
{
    PdfPageInfo info;
    if (pageCount() == 0)
        return info;
    info.size = _moduleDocument->pdf.pagePointSize(0);
    info.known = info.size.width() > 0 && info.size.height() > 0;
    return info;
}

QSizeF PdfHelperDocument::_readPageSize(int pageIndex)
{
    if (!_sizeReader) {
        _sizeReader = _load(_snapshot);
        _sizesReadByReader = 0;
    }
    const QSizeF size = _sizeReader->pdf.pagePointSize(pageIndex);
    if (++_sizesReadByReader >= kPagesPerSizeReader || pageIndex == pageCount() - 1)
        _sizeReader.reset();
    return size;
}

void PdfHelperDocument::finishPageInfoBatch()
{
    releaseFreedMemory();
}

PdfPageInfo PdfHelperDocument::pageInfo(int pageIndex)
{
    PdfPageInfo info;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return info;
    info.size = _readPageSize(pageIndex);
    // Read from blocks kept since before a change, a size is still the opened file's; but the
    // file that was opened is gone, and nothing more is told of it.
    if (!_snapshot->isUnchanged())
        return PdfPageInfo();
    info.known = info.size.width() > 0 && info.size.height() > 0;
    if (const std::optional<PdfPageFrame> frame = _frameOfShownPage(pageIndex, info.size))
        info.rotation = frame->rotation;
    if (pageIndex == pageCount() - 1 && _structure)
        _structure->letGoOfParser();
    return info;
}

PdfPermissions PdfHelperDocument::permissions()
{
    const PdfFileStructure* read = _readStructure();
    if (!read)
        return PdfPermissions::unknown();
    const std::optional<quint32> word = read->permissions();
    return word ? PdfPermissions::of(*word) : PdfPermissions::notEncrypted();
}

QImage PdfHelperDocument::render(int pageIndex, QSize pageImageSize, QRect clip, const PdfImageAllocator& allocate)
{
    QImage image = renderPdfPage(pdf(), pageIndex, pageImageSize, clip, allocate);
    return _snapshot->isUnchanged() ? image : QImage();
}

QString PdfHelperDocument::plainText(int pageIndex)
{
    if (_pagesWithoutText.contains(pageIndex))
        return {};
    QString text = readPdfPagePlainText(pdf(), pageIndex);
    if (!_snapshot->isUnchanged())
        return {};
    if (text.isEmpty())
        _pagesWithoutText.insert(pageIndex);
    return text;
}

std::optional<PdfPageText> PdfHelperDocument::pageText(int pageIndex, QDeadlineTimer deadline,
                                                       const std::function<bool()>& giveWay)
{
    if (_pagesWithoutText.contains(pageIndex))
        return PdfPageText();
    if (!_textReading || _textReading->pageIndex() != pageIndex)
        _textReading = std::make_unique<PdfPageTextReading>(pdf(), pageIndex, pageFrame(pageIndex));
    if (!_textReading->readOn(deadline, giveWay))
        return std::nullopt;
    PdfPageText text = std::exchange(_textReading, nullptr)->text();
    if (!_snapshot->isUnchanged())
        return PdfPageText();
    if (text.text.isEmpty())
        _pagesWithoutText.insert(pageIndex);
    return text;
}
