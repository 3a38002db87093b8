/*
 * Sends single requests to the shared engine and reads each answer only after finishes() reports
 * it done, because result() on an unfinished future would block the event loop.
 */
#include "support/engine_requests.h"

#include "support/engine_wait.h"
#include "support/test_engine.h"

PdfOpenResult openOrFail(const QString& path)
{
    QFuture<PdfOpenResult> opening = testEngine().open(path);
    if (!finishes(opening))
        return {};
    return opening.result();
}

QImage renderOrFail(const PdfDocumentRef& document, int pageIndex, QSize size, QRect clip)
{
    QFuture<QImage> rendering = testEngine().render(document, pageIndex, size, clip, makeCancelFlag());
    if (!finishes(rendering))
        return {};
    return rendering.result();
}

int firstPageRotation(const PdfDocumentRef& document)
{
    QFuture<QList<PdfPageInfo>> reading = testEngine().readPageInfos(document, 0, 0);
    // An empty list also counts as no answer, since first() needs an element.
    if (!finishes(reading) || reading.result().isEmpty())
        return -1;
    return reading.result().first().rotation;
}
