#pragma once

#include "engine/api/pdf_document_handle.h"
#include "engine/api/pdf_open_failure.h"
#include "engine/api/pdf_page_info.h"
#include "engine/api/pdf_page_text.h"
#include "engine/api/pdf_permissions.h"
#include "engine/api/pdf_request_priority.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A cancellation flag shared between the requester and the engine.
using PdfCancelFlag = std::shared_ptr<std::atomic_bool>;
inline PdfCancelFlag makeCancelFlag()
{
    return std::make_shared<std::atomic_bool>(false);
}

// A shared reference to the handle of a document open in the engine. Views showing the same path
// share one handle; the document is closed when the last reference goes.
using PdfDocumentRef = std::shared_ptr<PdfDocumentHandle>;

// Part of a page: the page scaled to `pageImageSize` pixels (`scale` pixels per point), of
// which the pixel rectangle `clip` is wanted.
struct PdfPagePart {
    QSize pageImageSize;
    QRect clip;
    double scale = 0;
};

// An image of part of the first page, made as soon as the document opened: the program's launch
// hands it to the view that shows the document first.
struct PdfFirstPageImage {
    PdfPagePart part;
    QImage image;
};

struct PdfOpenResult {
    PdfDocumentRef document;                // null when the file could not be opened
    std::optional<PdfOpenFailure> failure;  // set when it could not
    int pageCount = 0;
    PdfPageInfo firstPage;  // size known when pageCount > 0; rotation not read yet (0)
};

// What the document view asks of a PDF engine. Requests are made on the UI thread (renders also
// from a continuation of an open, wherever the open is answered: the program's launch asks for
// page 1 so, without waiting for its UI thread); every call returns at once and the result
// arrives through the future. Requests are served by urgency: opening
// and renders of the pages in view first, then page sizes, renders around the view, and text.
class DocumentEngine {
public:
    virtual ~DocumentEngine() = default;

    // Opens by path without a password. A second open of the same path shares the document of
    // the first while the file there is unchanged; a file rewritten or replaced since is opened anew.
    virtual QFuture<PdfOpenResult> open(const QString& path) = 0;

    // Page sizes and rotations from the page at `firstPageIndex` (0-based) for about `budgetMs` of
    // reading; entry i describes the page at firstPageIndex + i, and there is at least one unless
    // `firstPageIndex` is past the end.
    virtual QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                                      int budgetMs) = 0;

    // Page `pageIndex` (0-based) scaled to `pageImageSize` pixels, of which only the pixel rectangle
    // `clip` is returned (an empty clip: the whole page), opaque on white. A request whose flag is
    // set before it starts yields a null image; so does a page that cannot be drawn. `priority` is
    // Visible for a page in view, Nearby for one around it.
    virtual QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                   PdfCancelFlag cancel, PdfRequestPriority priority = PdfRequestPriority::Visible) = 0;

    // The page's text with a box for every character, in page points as shown.
    virtual QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex) = 0;

    // The texts of the pages at `firstPageIndex`..`lastPageIndex` (0-based, both included) without
    // character boxes, each exactly the text readText gives; entry i is the page at
    // firstPageIndex + i. They are read at text urgency in short batches, so that images of the
    // pages in view do not wait for them.
    // The answer may hold fewer pages than asked for (none where the first cannot be read); ask
    // again for the rest.
    virtual QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPageIndex,
                                                int lastPageIndex) = 0;

    // What is known of the document's permission word (unknown when it could not be read).
    virtual QFuture<PdfPermissions> permissions(const PdfDocumentRef& document) = 0;
};
