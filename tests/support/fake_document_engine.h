#pragma once

#include "engine/api/document_engine.h"

#include <QColor>
#include <QList>
#include <QPromise>
#include <memory>

// An engine whose requests wait until the test answers them: nothing runs on its own and no
// thread is involved. Each request is kept, in the order made, with its promise.
class FakeDocumentEngine : public DocumentEngine {
public:
    struct Render {
        int pageIndex = 0;
        QSize pageImageSize;
        QRect clip;  // empty: the whole page
        PdfCancelFlag cancel;
        PdfRequestPriority priority = PdfRequestPriority::Visible;
        std::shared_ptr<QPromise<QImage>> promise;
        bool answered = false;

        bool isPreview() const { return clip.isEmpty(); }
        bool isCancelled() const { return cancel && cancel->load(); }
    };

    // A document handle of `pageCount` pages of `firstPageSize`, as an open would give.
    static PdfDocumentRef document(int pageCount, QSizeF firstPageSize = QSizeF(595, 842));

    QFuture<PdfOpenResult> open(const QString& path) override;
    using DocumentEngine::open;
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                              int budgetMs) override;
    QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority) override;
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex) override;
    QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPageIndex, int lastPageIndex) override;
    QFuture<PdfPermissions> permissions(const PdfDocumentRef& document) override;

    struct PageInfoRead {
        int firstPageIndex = 0;
        int budgetMs = 0;
        std::shared_ptr<QPromise<QList<PdfPageInfo>>> promise;
    };
    struct TextRead {
        int pageIndex = 0;
        std::shared_ptr<QPromise<PdfPageText>> promise;
    };
    struct PlainTextRead {
        int firstPageIndex = 0;
        int lastPageIndex = 0;
        std::shared_ptr<QPromise<QStringList>> promise;
    };

    // Opens asked for, unanswered until the test finishes their promises (from any thread).
    QList<std::shared_ptr<QPromise<PdfOpenResult>>> opens;
    // What an open of a document of `pageCount` A4 pages answers.
    static PdfOpenResult openResult(int pageCount);

    QList<PageInfoRead> pageInfoReads;
    QList<Render> renders;
    QList<TextRead> textReads;
    QList<PlainTextRead> plainTextReads;
    QList<std::shared_ptr<QPromise<PdfPermissions>>> permissionReads;
    // Renders asked for and not answered yet.
    QList<int> pendingRenders() const;
    // Answers render `index` with an image of `color` (white unless given) of the size asked
    // for, or fails it.
    void finishRender(int index, QColor color = Qt::white);
    void failRender(int index);
    // Answers page-size read `index` with `sizes`, one per page from its first (an empty size:
    // a page the engine could not measure), or fails it.
    void finishPageInfoRead(int index, const QList<QSizeF>& sizes);
    void failPageInfoRead(int index);
    // Answers text read `index` with one line of `text` (a box per character), or fails it.
    void finishTextRead(int index, const QString& text);
    void failTextRead(int index);
    // Answers plain-text read `index` with `texts`, one per page from its first, or fails it.
    void finishPlainTextRead(int index, const QStringList& texts);
    void failPlainTextRead(int index);
    // Answers permission read `index`, or fails it.
    void finishPermissionRead(int index, PdfPermissions permissions);
    void failPermissionRead(int index);
};
