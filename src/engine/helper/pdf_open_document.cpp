/*
 * Opens a PDF from a file snapshot and reads sizes, images, text and permissions from it. Up to
 * three readers work on the same snapshot: the engine document kept for the object's life, a
 * second engine document that reads page sizes and is replaced from time to time, and a structure
 * parser created on first need for page frames and permissions. Images and text are read first and
 * then checked against the snapshot, so what was read from a changed file is thrown away. Pages
 * found to have no text are remembered and not read again.
 */
#include "engine/helper/pdf_open_document.h"

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_file_structure.h"
#include "engine/helper/pdf_module_error.h"
#include "engine/helper/pdf_page_renderer.h"
#include "engine/helper/pdf_snapshot_device.h"
#include "platform/memory_release.h"

#include <QPdfDocument>

// An engine document with the device it reads from.
struct PdfOpenDocument::EngineDocument {
    PdfSnapshotDevice device;  // declared before the document, which reads from it
    QPdfDocument pdf;

    explicit EngineDocument(std::shared_ptr<const PdfFileSnapshot> snapshot) : device(std::move(snapshot)) {}
};

namespace {
// Pages whose size one size reader reads before it is let go (see the header): a few kilobytes
// each. Loading the next one costs a load of the file and a walk of the page tree to the page
// asked for, tens of milliseconds for tens of thousands of pages, so it is not done often.
constexpr int kPagesPerSizeReader = 4000;
}  // namespace

PdfOpenDocument::PdfOpenDocument() = default;

PdfOpenDocument::~PdfOpenDocument()
{
    // Left to themselves, these members would be destroyed after this body, too late for
    // releaseFreedMemory to give back what they held.
    _structure.reset();
    _sizeReader.reset();
    _engineDocument.reset();
    releaseFreedMemory();
}

std::unique_ptr<PdfOpenDocument::EngineDocument> PdfOpenDocument::load(const std::shared_ptr<PdfFileSnapshot>& snapshot)
{
    // On the heap, so that the device keeps its address: the PDF document holds a pointer to it.
    // The result is returned even when loading failed, and open examines the status.
    auto document = std::make_unique<EngineDocument>(snapshot);
    document->pdf.load(&document->device);
    return document;
}

std::unique_ptr<PdfOpenDocument> PdfOpenDocument::open(const QString& path, std::optional<PdfOpenFailure>& failure)
{
    return open(PdfFileSnapshot::open(path), path, failure);
}

std::unique_ptr<PdfOpenDocument> PdfOpenDocument::open(std::shared_ptr<PdfFileSnapshot> snapshot, const QString& path,
                                                       std::optional<PdfOpenFailure>& failure)
{
    if (!snapshot) {
        failure = pdfOpenFailure(PdfiumError::File);
        return nullptr;
    }
    std::unique_ptr<EngineDocument> engineDocument = load(snapshot);
    QPdfDocument& pdf = engineDocument->pdf;
    // The module reports a document without pages as an error with no error code; the
    // engine did open it, so it is shown as an empty document.
    const bool openedWithoutPages =
        pdf.status() == QPdfDocument::Status::Error && pdf.error() == QPdfDocument::Error::None && pdf.pageCount() == 0;
    if (pdf.status() != QPdfDocument::Status::Ready && !openedWithoutPages) {
        failure = pdfOpenFailure(pdfiumErrorNumber(pdf.error()));
        return nullptr;
    }
    // Checked after loading, since a file changed during the load could leave a document mixed
    // from two states.
    if (!snapshot->isUnchanged()) {
        failure = pdfOpenFailure(PdfiumError::File);
        return nullptr;
    }
    std::unique_ptr<PdfOpenDocument> document(new PdfOpenDocument);
    // Has to come before the next line, which moves the snapshot away.
    document->_pagesWithoutText = PdfPagesWithoutText(snapshot->version());
    document->_snapshot = std::move(snapshot);
    document->_engineDocument = std::move(engineDocument);
    document->_path = path;
    return document;
}

QPdfDocument& PdfOpenDocument::pdf()
{
    return _engineDocument->pdf;
}

PdfFileStructure* PdfOpenDocument::structure()
{
    // A flag of its own, because a null structure also means that reading failed; the failure is
    // remembered and the file is not parsed again on each call.
    if (!_structureRead) {
        _structureRead = true;
        _structure = PdfFileStructure::read(_snapshot, _path);
    }
    return _structure.get();
}

bool PdfOpenDocument::holdsStructureParser() const
{
    // Looks at the member directly, as calling structure() would start the parsing this only asks
    // about.
    return _structure && _structure->holdsParser();
}

int PdfOpenDocument::pageCount() const
{
    return _engineDocument->pdf.pageCount();
}

std::optional<PdfPageFrame> PdfOpenDocument::pageFrame(int pageIndex)
{
    return frameOfShownPage(pageIndex, pdf().pagePointSize(pageIndex));
}

std::optional<PdfPageFrame> PdfOpenDocument::frameOfShownPage(int pageIndex, QSizeF shown)
{
    if (!structure())
        return std::nullopt;
    // For example, a 612 x 792 box rotated by 90 displays as 792 x 612. If the engine shows 612 x
    // 792, the sides differ by 180 points, more than the 1 point allowed for rounding, and the
    // frame is refused.
    std::optional<PdfPageFrame> frame = _structure->pageFrame(pageIndex);
    // Only a frame that matches the page the engine shows describes that page.
    if (frame
        && (qAbs(frame->displaySize().width() - shown.width()) > 1
            || qAbs(frame->displaySize().height() - shown.height()) > 1))
        return std::nullopt;
    return frame;
}

PdfPageInfo PdfOpenDocument::firstPageSize() const
{
    PdfPageInfo info;
    if (pageCount() == 0)
        return info;
    info.size = _engineDocument->pdf.pagePointSize(0);
    info.known = info.size.width() > 0 && info.size.height() > 0;
    return info;
}

QSizeF PdfOpenDocument::readPageSize(int pageIndex)
{
    // Sizes go through a separate document so that what the module keeps for each page can be
    // freed without closing the main one.
    if (!_sizeReader) {
        _sizeReader = load(_snapshot);
        _sizesReadByReader = 0;
    }
    const QSizeF size = _sizeReader->pdf.pagePointSize(pageIndex);
    // In a front-to-back pass over 10000 pages, the first two readers serve 4000 pages each and
    // the third 2000, being dropped at the last page. Reading in another order is still correct,
    // but a reader may then stay loaded until its count is full.
    if (++_sizesReadByReader >= kPagesPerSizeReader || pageIndex == pageCount() - 1)
        _sizeReader.reset();
    return size;
}

void PdfOpenDocument::finishPageInfoBatch()
{
    releaseFreedMemory();
}

PdfPageInfo PdfOpenDocument::pageInfo(int pageIndex)
{
    PdfPageInfo info;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return info;
    info.size = readPageSize(pageIndex);
    info.known = info.size.width() > 0 && info.size.height() > 0;
    // The size must be read first, as the frame is accepted only if it matches. Without a matching
    // frame the rotation keeps its default.
    if (const std::optional<PdfPageFrame> frame = frameOfShownPage(pageIndex, info.size))
        info.rotation = frame->rotation;
    // The last page ends a front-to-back pass, so the parser is not held beyond it; the structure
    // object stays.
    if (pageIndex == pageCount() - 1 && _structure)
        _structure->letGoOfParser();
    return info;
}

PdfPermissions PdfOpenDocument::permissions()
{
    const PdfFileStructure* read = structure();
    // A structure that cannot be read gives unknown permissions, kept apart from a readable file
    // without a permission word, which counts as not encrypted.
    if (!read)
        return PdfPermissions::unknown();
    const std::optional<quint32> word = read->permissions();
    return word ? PdfPermissions::of(*word) : PdfPermissions::notEncrypted();
}

QImage PdfOpenDocument::render(int pageIndex, QSize pageImageSize, QRect clip, const PdfImageAllocator& allocate)
{
    QImage image = renderPdfPage(pdf(), pageIndex, pageImageSize, clip, allocate);
    // Checked after drawing, because the page is read from the file while it is drawn. An
    // allocated image may already hold pixels by then, so the caller has to go by the null result.
    return _snapshot->isUnchanged() ? image : QImage();
}

QString PdfOpenDocument::plainText(int pageIndex)
{
    if (_pagesWithoutText.contains(pageIndex))
        return {};
    QString text = readPdfPagePlainText(pdf(), pageIndex);
    // Comes before the insert below, so that an empty text from a changed file does not mark the
    // page as having none.
    if (!_snapshot->isUnchanged())
        return {};
    if (text.isEmpty())
        _pagesWithoutText.insert(pageIndex);
    return text;
}

std::optional<PdfPageText> PdfOpenDocument::pageText(int pageIndex, QDeadlineTimer deadline,
                                                     const std::function<bool()>& giveWay)
{
    if (_pagesWithoutText.contains(pageIndex))
        return PdfPageText();
    // An unfinished reading stays here when the call returns nullopt, and the next call for the
    // same page continues it. A call for another page replaces it, and its progress is lost.
    if (!_textReading || _textReading->pageIndex() != pageIndex)
        _textReading = std::make_unique<PdfPageTextReading>(pdf(), pageIndex, pageFrame(pageIndex));
    if (!_textReading->readOn(deadline, giveWay))
        return std::nullopt;
    // Empties the member as the text is taken, so a later call for this page starts a new reading.
    PdfPageText text = std::exchange(_textReading, nullptr)->text();
    // An empty text rather than nullopt, which would tell the caller that the reading can be
    // continued.
    if (!_snapshot->isUnchanged())
        return PdfPageText();
    if (text.text.isEmpty())
        _pagesWithoutText.insert(pageIndex);
    return text;
}
