#pragma once

#include "engine/api/document_engine.h"

#include <QList>
#include <functional>

// One page image the view asked the engine for.
struct RecordedRender {
    int pageIndex = 0;  // 0-based
    QSize pageImageSize;
    QRect clip;  // empty: the whole page
    PdfRequestPriority priority = PdfRequestPriority::Visible;
    QFuture<QImage> image;
    PdfCancelFlag cancel;

    bool isWholePage() const { return clip.isEmpty(); }
    // Whether the engine answered it with an image (not cancelled before it started).
    bool wasDrawn() const;
};

// The engine the benchmark's window talks to: every request goes on to the real engine
// unchanged, and while recording, the page images asked for are noted, so that the benchmark can
// tell which renders an action made the helper run, and run the same ones with the PDF module
// alone; the texts asked for are noted too.
class RecordingEngine : public DocumentEngine {
public:
    explicit RecordingEngine(DocumentEngine& engine) : _engine(engine) {}

    void startRecording();
    QList<RecordedRender> stopRecording();
    // The pages (0-based) whose text with boxes was asked for while recording, in order.
    QList<int> textReads() const { return _textReads; }
    // Called when the first text with boxes is asked for while recording, before it goes on.
    void setFirstTextReadHook(std::function<void()> hook) { _firstTextReadHook = std::move(hook); }

    QFuture<PdfOpenResult> open(const QString& path) override;
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                              int budgetMs) override;
    QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority) override;
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex) override;
    QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPageIndex, int lastPageIndex) override;
    QFuture<PdfPermissions> permissions(const PdfDocumentRef& document) override;

private:
    DocumentEngine& _engine;
    bool _recording = false;
    QList<RecordedRender> _renders;
    QList<int> _textReads;
    std::function<void()> _firstTextReadHook;
};
