/*
 * Chains two engine requests, opening a file and drawing the part of page 1 seen first, and
 * exposes both as futures. The draw is requested from the continuation of the open, so the caller
 * never has to wait in between. partFor chooses the part both there and in part(), from the same
 * view size and ratio, so the two agree. One cancel flag is shared by the object and the
 * continuation.
 */
#include "app/first_page_prefetch.h"

#include "document_view/model/page_part_plan.h"

#include <QPromise>

FirstPagePrefetch FirstPagePrefetch::start(DocumentEngine& engine, const QString& path, QSizeF viewSize,
                                           double devicePixelRatio)
{
    FirstPagePrefetch prefetch;
    prefetch._viewSize = viewSize;
    prefetch._devicePixelRatio = devicePixelRatio;
    prefetch._cancel = makeCancelFlag();
    auto drawn = std::make_shared<QPromise<QImage>>();
    // Started now, so image() is already a running future while the file is still opening.
    drawn->start();
    prefetch._image = drawn->future();
    prefetch._opening = engine.open(path);
    // Run where the open is answered: on the engine's thread, ahead of whatever the UI thread
    // asks meanwhile.
    prefetch._opening.then(QtFuture::Launch::Sync, [&engine, drawn, cancel = prefetch._cancel, viewSize,
                                                    devicePixelRatio](const PdfOpenResult& opened) {
        const std::optional<PdfPagePart> part = partFor(opened, viewSize, devicePixelRatio);
        // Finishing without a result here keeps whoever waits for the image from waiting forever.
        if (!part || cancel->load()) {
            drawn->finish();
            return;
        }
        // `engine` is captured by reference and must outlive the open. The draw gets the same
        // flag, so a later cancel() reaches it too.
        engine.render(opened.document, 0, part->pageImageSize, part->clip, cancel, PdfRequestPriority::Visible)
            .then(QtFuture::Launch::Sync, [drawn](const QImage& image) {
                drawn->addResult(image);
                drawn->finish();
            });
    });
    return prefetch;
}

std::optional<PdfPagePart> FirstPagePrefetch::partFor(const PdfOpenResult& opened, QSizeF viewSize,
                                                      double devicePixelRatio)
{
    if (!opened.document || !opened.firstPage.known)
        return std::nullopt;
    const std::optional<PagePartPlan> plan =
        firstPagePartPlan(opened.firstPage.size, opened.pageCount, viewSize, devicePixelRatio);
    if (!plan || plan->pageImageSize.isEmpty())
        return std::nullopt;
    return PdfPagePart{plan->pageImageSize, plan->clip, plan->scale};
}

std::optional<PdfPagePart> FirstPagePrefetch::part() const
{
    // A finished open can still lack a result, for instance after cancel(), and result() must not
    // be called then.
    if (!_opening.isValid() || !_opening.isFinished() || _opening.resultCount() < 1)
        return std::nullopt;
    return partFor(_opening.result(), _viewSize, _devicePixelRatio);
}

void FirstPagePrefetch::cancel()
{
    // Cancelling the future covers the open; the flag covers the draw, whether already requested
    // or still to come.
    _opening.cancel();
    if (_cancel)
        _cancel->store(true);
}
