#pragma once

#include "document_view/engine/pdf_page_frame.h"
#include "document_view/engine/pdf_page_info.h"

#include <QString>
#include <memory>
#include <optional>

class PdfFileStructure;
class QFile;
class QPdfDocument;

// A document open on the engine's worker: its file, the engine's document over it and
// the structure read beside it. Created, used and destroyed on the worker only.
class PdfOpenDocument {
public:
    // Opens the regular file at `path` without a password. On failure: null, and
    // `failureText` holds the failure display's text.
    static std::unique_ptr<PdfOpenDocument> open(const QString& path, QString& failureText);
    ~PdfOpenDocument();

    QPdfDocument& pdf() { return *_pdf; }
    int pageCount() const;
    PdfPageInfo pageInfo(int page) const;
    // Where the engine's page space lies on the page as shown, when it is known.
    std::optional<PdfPageFrame> pageFrame(int page) const;
    std::optional<quint32> permissions() const;

private:
    PdfOpenDocument();
    std::optional<PdfPageFrame> frameOfShownPage(int page, QSizeF shown) const;

    std::unique_ptr<QFile> _file;  // declared before the document, which reads from it
    std::unique_ptr<QPdfDocument> _pdf;
    std::unique_ptr<PdfFileStructure> _structure;
};
