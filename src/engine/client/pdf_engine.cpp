/*
 * Passes calls on to a client that does the work, adding the engine's own settings such as the
 * text budget. Requests for a null document are answered here with a finished future and do not
 * reach the client.
 */
#include "engine/client/pdf_engine.h"

#include "engine/client/pdf_engine_client.h"
#include "platform/ui_thread.h"

#include <QPromise>

namespace {
template <typename T>
QFuture<T> readyFuture(T value)
{
    // Finished before it goes out of scope, because a QPromise destroyed unfinished cancels its
    // future.
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}
}  // namespace

PdfEngine::PdfEngine() : PdfEngine(Options{})
{}

// The client is built from the member, not the parameter, which has been moved from by then; this
// relies on _options being declared before _client.
PdfEngine::PdfEngine(Options options)
    : _options(std::move(options)),
      _client(std::make_shared<PdfEngineClient>(_options))
{}

PdfEngine::~PdfEngine()
{
    _client->stop();
}

void PdfEngine::start()
{
    _client->start();
}

void PdfEngine::adoptHelper(PdfHelperProcess helper)
{
    _client->adoptHelper(std::move(helper));
}

// The client's thread has ended once stop returns, so nothing it runs (a continuation of an open
// asking for a render) can reach the client replaced here.
void PdfEngine::shutDown()
{
    _client->stop();
    // The new client gets the same options, and the text box budget survives too, since it is kept
    // in the engine.
    _client = std::make_shared<PdfEngineClient>(_options);
}

PdfEngineActivity PdfEngine::activity() const
{
    return _client->activity();
}

QFuture<PdfOpenResult> PdfEngine::open(const QString& path)
{
    // Checked in debug builds only; in release builds Q_ASSERT does nothing.
    Q_ASSERT(isOnUiThread());
    return _client->open(path);
}

QFuture<QList<PdfPageInfo>> PdfEngine::readPageInfos(const PdfDocumentRef& document, int firstPageIndex, int budgetMs)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(QList<PdfPageInfo>());
    return _client->readPageInfos(document, firstPageIndex, budgetMs);
}

QFuture<QImage> PdfEngine::render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                  PdfCancelFlag cancel, PdfRequestPriority priority)
{
    // There is no thread assertion here, unlike in the other requests, since a continuation on the
    // client's thread may ask for a render.
    if (!document)
        return readyFuture(QImage());
    return _client->render(document, pageIndex, pageImageSize, clip, std::move(cancel), priority);
}

QFuture<PdfPageText> PdfEngine::readText(const PdfDocumentRef& document, int pageIndex)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(PdfPageText());
    // The budget is read at the time of the call, so a later change leaves this request as it was.
    return _client->readText(document, pageIndex, _textBoxBudgetMs);
}

void PdfEngine::setTextBoxBudgetMs(int budgetMs)
{
    _textBoxBudgetMs = budgetMs;
}

QFuture<QStringList> PdfEngine::readPlainTexts(const PdfDocumentRef& document, int firstPageIndex, int lastPageIndex)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(QStringList());
    return _client->readPlainTexts(document, firstPageIndex, lastPageIndex, _options.plainTextBatchMs);
}

QFuture<PdfPermissions> PdfEngine::permissions(const PdfDocumentRef& document)
{
    Q_ASSERT(isOnUiThread());
    // Unknown rather than not encrypted, so that a missing document is not reported as one without
    // restrictions.
    if (!document)
        return readyFuture(PdfPermissions::unknown());
    return _client->permissions(document);
}
