#include "document_view/engine/pdf_open_document.h"

#include "document_view/engine/pdf_open_failure.h"
#include "document_view/engine/pdf_file_access.h"
#include "document_view/engine/pdf_file_structure.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>

PdfOpenDocument::PdfOpenDocument() = default;
PdfOpenDocument::~PdfOpenDocument() = default;

std::unique_ptr<PdfOpenDocument> PdfOpenDocument::open(const QString& path, std::optional<PdfOpenFailure>& failure)
{
    const std::unique_ptr<QFile> file = openRegularFileForReading(path);
    if (!file) {
        failure = pdfOpenFailure(PdfiumError::File);
        return nullptr;
    }
    // The engine and the structure read from one copy held in memory: a file that is
    // rewritten, truncated or deleted while it is shown must not change what they read under
    // their feet (the module would wait for data that never comes), and the structure read
    // later must describe the file that was opened.
    std::unique_ptr<PdfOpenDocument> document(new PdfOpenDocument);
    document->_contents = std::make_unique<QBuffer>();
    document->_contents->setData(file->readAll());
    document->_contents->open(QIODevice::ReadOnly);
    document->_pdf = std::make_unique<QPdfDocument>();
    document->_pdf->load(document->_contents.get());
    // The module reports a document without pages as an error with no error code; the
    // engine did open it, so it is shown as an empty document.
    const bool openedWithoutPages = document->_pdf->status() == QPdfDocument::Status::Error
                                    && document->_pdf->error() == QPdfDocument::Error::None
                                    && document->_pdf->pageCount() == 0;
    if (document->_pdf->status() != QPdfDocument::Status::Ready && !openedWithoutPages) {
        failure = pdfOpenFailure(pdfiumErrorNumber(document->_pdf->error()));
        return nullptr;
    }
    document->_path = path;
    return document;
}

const PdfFileStructure* PdfOpenDocument::structure()
{
    if (!_structureRead) {
        _structureRead = true;
        _structure = PdfFileStructure::read(_contents->data(), _path);
    }
    return _structure.get();
}

int PdfOpenDocument::pageCount() const
{
    return _pdf->pageCount();
}

std::optional<PdfPageFrame> PdfOpenDocument::pageFrame(int page)
{
    return frameOfShownPage(page, _pdf->pagePointSize(page));
}

std::optional<PdfPageFrame> PdfOpenDocument::frameOfShownPage(int page, QSizeF shown)
{
    const PdfFileStructure* read = structure();
    if (!read)
        return std::nullopt;
    std::optional<PdfPageFrame> frame = read->pageFrame(page);
    // Only a frame that matches the page the engine shows describes that page.
    if (frame
        && (qAbs(frame->displaySize().width() - shown.width()) > 1
            || qAbs(frame->displaySize().height() - shown.height()) > 1))
        return std::nullopt;
    return frame;
}

PdfPageInfo PdfOpenDocument::pageSize(int page) const
{
    PdfPageInfo info;
    if (page < 0 || page >= pageCount())
        return info;
    info.size = _pdf->pagePointSize(page);
    info.known = info.size.width() > 0 && info.size.height() > 0;
    return info;
}

PdfPageInfo PdfOpenDocument::pageInfo(int page)
{
    PdfPageInfo info = pageSize(page);
    if (page < 0 || page >= pageCount())
        return info;
    if (const std::optional<PdfPageFrame> frame = frameOfShownPage(page, info.size))
        info.rotation = frame->rotation;
    return info;
}

std::optional<quint32> PdfOpenDocument::permissions()
{
    const PdfFileStructure* read = structure();
    if (!read)
        return std::nullopt;
    return read->permissions();
}

PdfPageText PdfOpenDocument::pageText(int page, QDeadlineTimer deadline)
{
    if (_pagesWithoutText.contains(page))
        return {};
    PdfPageText text = readPdfPageText(*_pdf, page, pageFrame(page), deadline);
    if (text.text.isEmpty())
        _pagesWithoutText.insert(page);
    return text;
}
