#pragma once

#include "document_view/engine/document_engine.h"

#include <memory>

class PdfEngineCore;

// All PDF engine work runs on one background worker thread, one request at a time,
// the most urgent first (PdfRequestPriority), in the order requested among equals. Every call returns at once; results arrive through the
// futures (continue them with a context object to get them on the UI thread).
// Requests are made from the UI thread. The application owns one for the whole run and hands
// it to the views; destroying it closes every document (do so while the application object
// still exists).
class PdfEngine : public DocumentEngine {
public:
    PdfEngine();
    ~PdfEngine() override;
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;

    // Opens by path without a password. A second open of the same path shares the
    // document of the first. Fails fast for anything that is not a regular readable file.
    // Only what the PDF module reads on its own load is read here: page rotations and the
    // permission word come from a slower parse of the file's structure, done on the worker
    // by the first request that needs it (page infos, text, permissions).
    QFuture<PdfOpenResult> open(const QString& path, PdfFirstPagePlanner firstPage) override;
    using DocumentEngine::open;

    // Reads page sizes and rotations starting at `firstPage` (0-based) for about `budgetMs`
    // of worker time, or less when a page image is asked for meanwhile: the batch ends early
    // to let it be drawn. The result holds at least one page unless `firstPage` is past the end.
    // Entry i describes page firstPage + i. Ask from page 0 to learn the first page's
    // rotation, which the open result leaves at 0.
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPage,
                                              int budgetMs = 250) override;

    // Renders page `page` (0-based) scaled to `pageImageSize` pixels, of which only the
    // pixel rectangle `clip` (in that scaled page) is returned; an empty clip means the
    // whole page. The page is drawn as shown (its rotation applied) with its annotations
    // and the form fields the module draws, opaque on white, as Format_ARGB32_Premultiplied
    // (4 bytes per pixel). A request whose flag is set before it starts is skipped and
    // yields a null image; so does a page or size that cannot be drawn.
    QFuture<QImage> render(const PdfDocumentRef& document, int page, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority = PdfRequestPriority::Visible) override;

    // The page's text with a box for every character, in page points as shown. Characters
    // the engine adds (spaces between words, line breaks) have empty boxes, and so do the
    // characters still without one when the page's box budget runs out.
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int page) override;
    // How long one page's text may spend finding its character boxes (5 s unless set;
    // a negative value never gives up). Applies to text requested from now on.
    void setTextBoxBudgetMs(int budgetMs);
    int textBoxBudgetMs() const { return _textBoxBudgetMs; }

    // The permission word of an encrypted document, or nullopt when it carries none.
    QFuture<std::optional<quint32>> permissions(const PdfDocumentRef& document) override;

    // How many documents are open on the worker now (for tests and the benchmark).
    int openDocumentCount() const;
    // How many render requests the worker has drawn since the engine started (for tests).
    int renderCount() const;

    // Stops the worker and closes every document; runs by itself when the application
    // object goes. A later request starts a new worker.
    void shutDown();

private:
    PdfEngineCore& core();
    std::shared_ptr<PdfEngineCore> _core;
    int _textBoxBudgetMs = 5000;
};
