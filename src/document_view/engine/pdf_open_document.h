#pragma once

#include "document_view/engine/document_engine.h"

#include "document_view/engine/pdf_page_frame.h"
#include "document_view/engine/pdf_page_info.h"
#include "document_view/engine/pdf_text_reader.h"

#include <QDeadlineTimer>
#include <QSet>

#include <QString>
#include <memory>
#include <optional>

class PdfFileStructure;
class QBuffer;
class QPdfDocument;

// A document open on the engine's worker: a copy of its file in memory, the engine's document
// over that copy and the structure read from the same copy. Created, used and destroyed on
// the worker only.
//
// Opening loads only the engine's document. The structure (rotations, visible boxes,
// permissions) costs a parse of the whole cross-reference table, several times the
// engine's own load for a large file, so it is read on the first call that needs it.
class PdfOpenDocument {
public:
    // Opens the regular file at `path` without a password. On failure: null, and `failure`
    // says why.
    static std::unique_ptr<PdfOpenDocument> open(const QString& path, std::optional<PdfOpenFailure>& failure);
    ~PdfOpenDocument();

    QPdfDocument& pdf() { return *_pdf; }
    int pageCount() const;
    // The page's size as shown, known without reading the structure; rotation stays 0.
    PdfPageInfo pageSize(int page) const;
    // The page's size and rotation as shown; reads the structure when not read yet.
    PdfPageInfo pageInfo(int page);
    // Where the engine's page space lies on the page as shown, when it is known.
    std::optional<PdfPageFrame> pageFrame(int page);
    std::optional<quint32> permissions();
    // The page's text with its character boxes (see readPdfPageText).
    PdfPageText pageText(int page, QDeadlineTimer deadline);

private:
    PdfOpenDocument();
    const PdfFileStructure* structure();
    std::optional<PdfPageFrame> frameOfShownPage(int page, QSizeF shown);

    std::unique_ptr<QBuffer> _contents;  // declared before the document, which reads from it
    std::unique_ptr<QPdfDocument> _pdf;
    std::unique_ptr<PdfFileStructure> _structure;
    bool _structureRead = false;
    // Pages whose text came back empty. The PDF module keeps some memory for every read of
    // a page without text, so such a page is read once per open document.
    QSet<int> _pagesWithoutText;
    QString _path;
};
