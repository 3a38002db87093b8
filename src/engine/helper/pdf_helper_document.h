#pragma once

#include "engine/api/document_engine.h"

#include "engine/api/pdf_page_info.h"
#include "engine/helper/pdf_page_frame.h"
#include "engine/helper/pdf_page_renderer.h"
#include "engine/helper/pdf_pages_without_text.h"
#include "engine/helper/pdf_text_reader.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QSet>

#include <QString>
#include <memory>
#include <optional>

class PdfFileStructure;
class PdfFileSnapshot;
class QPdfDocument;

// A document open in the helper: a snapshot of its file, the PDF module's document reading
// from it (a QPdfDocument, see ModuleDocument) and the structure read from the same file. Created, used and destroyed on
// the helper's serving thread only.
//
// Opening loads only the module's document. The structure (rotations, visible boxes,
// permissions) costs a parse of the whole cross-reference table, several times the
// module's own load for a large file, so it is read on the first call that needs it.
//
// The sizes of all pages are read through a second module document over the same file:
// the PDF module keeps kilobytes for every page whose size it has read for as long as its document
// is open, while sizes are wanted once. The second document is let go after a few thousand
// pages, and loaded again for the next ones, so that reading the sizes of a long document
// holds the memory of a few thousand pages at most; it is let go for good when the last page's
// size has been read. What was let go is handed back to the system when a batch of sizes ends.
class PdfHelperDocument {
public:
    // Opens the regular file at `path` without a password. On failure: null, and `failure`
    // says why.
    static std::unique_ptr<PdfHelperDocument> open(const QString& path, std::optional<PdfOpenFailure>& failure);
    // The same for a file already open; `path` names it in messages.
    static std::unique_ptr<PdfHelperDocument> open(std::shared_ptr<PdfFileSnapshot> snapshot, const QString& path,
                                                   std::optional<PdfOpenFailure>& failure);
    ~PdfHelperDocument();

    QPdfDocument& pdf();
    int pageCount() const;
    // The first page's size as shown, known without reading the structure; rotation stays 0.
    PdfPageInfo firstPageSize() const;
    // The page's size and rotation as shown, for reading every page's once; reads the
    // structure when not read yet.
    PdfPageInfo pageInfo(int pageIndex);
    // Ends a batch of pageInfo calls: hands what reading them let go of back to the system.
    void finishPageInfoBatch();
    // Whether the second document that reads page sizes is held (see above).
    bool holdsSizeReader() const { return _sizeReader != nullptr; }
    // Whether the structure is read and still holds its parser (see PdfFileStructure).
    bool holdsStructureParser() const;
    // Where the PDF module's page space lies on the page as shown, when it is known.
    std::optional<PdfPageFrame> pageFrame(int pageIndex);
    // Unknown when the structure could not be read (see PdfFileStructure).
    PdfPermissions permissions();
    // The page, or its part `clip`, drawn into an image of `pageImageSize` (see
    // renderPdfPage); null when the file changed while it was read.
    QImage render(int pageIndex, QSize pageImageSize, QRect clip, const PdfImageAllocator& allocate = {});
    // The page's text with its character boxes (see readPdfPageText); none when the file
    // changed while it was read. Nullopt when it gave way to `giveWay` before every box was
    // read: asked again for the same page, the reading goes on where it stopped.
    std::optional<PdfPageText> pageText(int pageIndex, QDeadlineTimer deadline,
                                        const std::function<bool()>& giveWay = {});
    // The same page's text without boxes; empty when the file changed while it was read.
    QString plainText(int pageIndex);

private:
    PdfHelperDocument();
    PdfFileStructure* _readStructure();
    std::optional<PdfPageFrame> _frameOfShownPage(int pageIndex, QSizeF shown);
    QSizeF _readPageSize(int pageIndex);

    struct ModuleDocument;
    static std::unique_ptr<ModuleDocument> _load(const std::shared_ptr<PdfFileSnapshot>& snapshot);

    std::shared_ptr<PdfFileSnapshot> _snapshot;
    std::unique_ptr<ModuleDocument> _moduleDocument;
    std::unique_ptr<ModuleDocument> _sizeReader;
    int _sizesReadByReader = 0;  // pages whose size the current size reader has read
    std::unique_ptr<PdfFileStructure> _structure;
    bool _structureRead = false;
    // Pages whose text came back empty, read once per version of the file (see there).
    PdfPagesWithoutText _pagesWithoutText{std::nullopt};
    QString _path;
    std::unique_ptr<PdfPageTextReading> _textReading;  // a page's text that gave way before its end
};
