/*
 * Passes each request on to the wrapped engine and, between startRecording() and stopRecording(),
 * notes renders and text reads on the way. stopRecording() hands over the renders but leaves the
 * text reads, which textReads() returns until the next start clears them.
 */
#include "recording_engine.h"

bool RecordedRender::wasDrawn() const
{
    // The order matters: result() waits for an unfinished future and needs a result to be there,
    // so the checks before it keep this from blocking.
    return image.isFinished() && !image.isCanceled() && image.resultCount() > 0 && !image.result().isNull();
}

void RecordingEngine::startRecording()
{
    _renders.clear();
    _textReads.clear();
    _recording = true;
}

QList<RecordedRender> RecordingEngine::stopRecording()
{
    _recording = false;
    return std::exchange(_renders, {});
}

QFuture<PdfOpenResult> RecordingEngine::open(const QString& path)
{
    return _engine.open(path);
}

QFuture<QList<PdfPageInfo>> RecordingEngine::readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                                           int budgetMs)
{
    return _engine.readPageInfos(document, firstPageIndex, budgetMs);
}

QFuture<QImage> RecordingEngine::render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                        PdfCancelFlag cancel, PdfRequestPriority priority)
{
    QFuture<QImage> image = _engine.render(document, pageIndex, pageImageSize, clip, cancel, priority);
    // The noted future shares its state with the returned one, so wasDrawn() can tell the outcome
    // once the render is done.
    if (_recording)
        _renders << RecordedRender{pageIndex, pageImageSize, clip, priority, image, cancel};
    return image;
}

QFuture<PdfPageText> RecordingEngine::readText(const PdfDocumentRef& document, int pageIndex)
{
    if (_recording) {
        // The list is empty just before the first read of a recording, so the hook does not run
        // again for later reads.
        if (_textReads.isEmpty() && _firstTextReadHook)
            _firstTextReadHook();
        _textReads << pageIndex;
    }
    return _engine.readText(document, pageIndex);
}

QFuture<QStringList> RecordingEngine::readPlainTexts(const PdfDocumentRef& document, int firstPageIndex,
                                                     int lastPageIndex)
{
    return _engine.readPlainTexts(document, firstPageIndex, lastPageIndex);
}

QFuture<PdfPermissions> RecordingEngine::permissions(const PdfDocumentRef& document)
{
    return _engine.permissions(document);
}
