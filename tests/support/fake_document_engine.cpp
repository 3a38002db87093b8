/*
 * Records each request with a started promise and hands its future to the caller, which then waits
 * until the test answers. The test picks a request by its index in the matching list and calls a
 * finish or fail method, which completes the future. Entries stay in their lists after an answer,
 * so indexes remain valid; each request may be answered once.
 */
#include "support/fake_document_engine.h"

#include <QColor>
#include <stdexcept>

PdfDocumentRef FakeDocumentEngine::document(int pageCount, QSizeF firstPageSize)
{
    // Each fake handle carries the same first argument, 1, and the same name, so tests cannot tell
    // two documents apart by these.
    return std::make_shared<PdfDocumentHandle>(1, QStringLiteral("fake.pdf"), pageCount,
                                               PdfPageInfo{firstPageSize, 0, true}, nullptr);
}

QFuture<PdfOpenResult> FakeDocumentEngine::open(const QString&)
{
    // QPromise can be moved but not copied; the shared pointer lets the list keep it for the test
    // while this method still takes the future from it.
    auto promise = std::make_shared<QPromise<PdfOpenResult>>();
    promise->start();
    opens.append(promise);
    return promise->future();
}

PdfOpenResult FakeDocumentEngine::openResult(int pageCount)
{
    const PdfPageInfo firstPage{QSizeF(595, 842), 0, true};
    return PdfOpenResult{document(pageCount), std::nullopt, pageCount, firstPage};
}

QFuture<QList<PdfPageInfo>> FakeDocumentEngine::readPageInfos(const PdfDocumentRef&, int firstPageIndex, int budgetMs)
{
    auto promise = std::make_shared<QPromise<QList<PdfPageInfo>>>();
    promise->start();
    pageInfoReads.append({firstPageIndex, budgetMs, promise});
    return promise->future();
}

void FakeDocumentEngine::finishPageInfoRead(int index, const QList<QSizeF>& sizes)
{
    QList<PdfPageInfo> infos;
    // An empty size sets the last field to false, which marks a page that could not be measured.
    for (const QSizeF& size : sizes)
        infos.append(PdfPageInfo{size, 0, !size.isEmpty()});
    pageInfoReads[index].promise->addResult(infos);
    pageInfoReads[index].promise->finish();
}

void FakeDocumentEngine::failPageInfoRead(int index)
{
    // Finishes without a result or an exception, unlike the other failures: the future is done but
    // holds no list, so a reader must check before taking one.
    pageInfoReads[index].promise->finish();
}

QFuture<QImage> FakeDocumentEngine::render(const PdfDocumentRef&, int pageIndex, QSize pageImageSize, QRect clip,
                                           PdfCancelFlag cancel, PdfRequestPriority priority)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    // The cancel flag is kept with the request, so a later cancellation by the caller is seen when
    // the test answers.
    renders.append(Render{pageIndex, pageImageSize, clip, std::move(cancel), priority, promise, false});
    return promise->future();
}

QFuture<PdfPageText> FakeDocumentEngine::readText(const PdfDocumentRef&, int pageIndex)
{
    auto promise = std::make_shared<QPromise<PdfPageText>>();
    promise->start();
    textReads.append({pageIndex, promise});
    return promise->future();
}

QFuture<QStringList> FakeDocumentEngine::readPlainTexts(const PdfDocumentRef&, int firstPageIndex, int lastPageIndex)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    plainTextReads.append({firstPageIndex, lastPageIndex, promise});
    return promise->future();
}

QFuture<PdfPermissions> FakeDocumentEngine::permissions(const PdfDocumentRef&)
{
    auto promise = std::make_shared<QPromise<PdfPermissions>>();
    promise->start();
    permissionReads.append(promise);
    return promise->future();
}

void FakeDocumentEngine::finishTextRead(int index, const QString& text)
{
    PdfPageText pageText;
    pageText.text = text;
    // Places the boxes side by side on one line, 6 wide and 12 high: "abc" gets boxes starting at
    // x = 10, 16 and 22.
    for (qsizetype i = 0; i < text.size(); ++i)
        pageText.chars.append(PdfTextChar{text.at(i), QRectF(10 + 6 * i, 10, 6, 12)});
    textReads[index].promise->addResult(pageText);
    textReads[index].promise->finish();
}

void FakeDocumentEngine::failTextRead(int index)
{
    // The exception has to be set before finish(), and reaches whoever asks the future for its
    // result.
    textReads[index].promise->setException(std::make_exception_ptr(std::runtime_error("text failed")));
    textReads[index].promise->finish();
}

void FakeDocumentEngine::finishPlainTextRead(int index, const QStringList& texts)
{
    plainTextReads[index].promise->addResult(texts);
    plainTextReads[index].promise->finish();
}

void FakeDocumentEngine::failPlainTextRead(int index)
{
    plainTextReads[index].promise->setException(std::make_exception_ptr(std::runtime_error("texts failed")));
    plainTextReads[index].promise->finish();
}

void FakeDocumentEngine::finishPermissionRead(int index, PdfPermissions permissions)
{
    permissionReads[index]->addResult(permissions);
    permissionReads[index]->finish();
}

QList<int> FakeDocumentEngine::pendingRenders() const
{
    // Holds indexes into `renders`, not page numbers, so they can be passed straight to
    // finishRender() or failRender().
    QList<int> pending;
    for (int i = 0; i < renders.size(); ++i) {
        if (!renders[i].answered)
            pending.append(i);
    }
    return pending;
}

void FakeDocumentEngine::finishRender(int index, QColor color)
{
    Render& render = renders[index];
    // A render without a clip is a preview of the whole page; with one, the image covers only the
    // clip. A page image of 600 x 800 with a 256 x 256 clip gives 256 x 256.
    const QSize size = render.isPreview() ? render.pageImageSize : render.clip.size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    // A cancelled render still gets an answer, but a null image, so the caller must cope with
    // both.
    render.promise->addResult(render.isCancelled() ? QImage() : image);
    render.promise->finish();
    render.answered = true;
}

void FakeDocumentEngine::failRender(int index)
{
    Render& render = renders[index];
    render.promise->setException(std::make_exception_ptr(std::runtime_error("render failed")));
    render.promise->finish();
    // A failed render counts as answered too, and so leaves pendingRenders().
    render.answered = true;
}

void FakeDocumentEngine::failPermissionRead(int index)
{
    permissionReads[index]->setException(std::make_exception_ptr(std::runtime_error("permissions failed")));
    permissionReads[index]->finish();
}
