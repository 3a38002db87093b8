#include "engine/client/pdf_engine.h"

#include "engine/client/pdf_engine_core.h"
#include "platform/ui_thread.h"

#include <QPromise>

namespace {
template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}
}  // namespace

PdfEngine::PdfEngine() : PdfEngine(Options{}) {}

PdfEngine::PdfEngine(Options options) : _options(std::move(options)) {}

PdfEngine::~PdfEngine()
{
    shutDown();
}

PdfEngineCore& PdfEngine::core()
{
    if (!_core)
        _core = std::make_shared<PdfEngineCore>(_options);
    return *_core;
}

void PdfEngine::start()
{
    core().start();
}

void PdfEngine::adoptHelper(PdfHelperProcess helper)
{
    core().adoptHelper(std::move(helper));
}

void PdfEngine::shutDown()
{
    if (!_core)
        return;
    const std::shared_ptr<PdfEngineCore> stopping = std::move(_core);
    stopping->stop();
}

PdfEngineActivity PdfEngine::activity() const
{
    return _core ? _core->activity() : PdfEngineActivity();
}

QFuture<PdfOpenResult> PdfEngine::open(const QString& path, PdfFirstPagePlanner firstPage)
{
    Q_ASSERT(isOnUiThread());
    return core().open(path, std::move(firstPage));
}

QFuture<QList<PdfPageInfo>> PdfEngine::readPageInfos(const PdfDocumentRef& document, int firstPage, int budgetMs)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(QList<PdfPageInfo>());
    return core().readPageInfos(document, firstPage, budgetMs);
}

QFuture<QImage> PdfEngine::render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                  PdfCancelFlag cancel, PdfRequestPriority priority)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(QImage());
    return core().render(document, pageIndex, pageImageSize, clip, std::move(cancel), priority);
}

QFuture<PdfPageText> PdfEngine::readText(const PdfDocumentRef& document, int pageIndex)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(PdfPageText());
    return core().readText(document, pageIndex, _textBoxBudgetMs);
}

void PdfEngine::setTextBoxBudgetMs(int budgetMs)
{
    _textBoxBudgetMs = budgetMs;
}

QFuture<QStringList> PdfEngine::readPlainTexts(const PdfDocumentRef& document, int firstPage, int lastPage)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(QStringList());
    return core().readPlainTexts(document, firstPage, lastPage, _options.plainTextBatchMs);
}

QFuture<PdfPermissions> PdfEngine::permissions(const PdfDocumentRef& document)
{
    Q_ASSERT(isOnUiThread());
    if (!document)
        return readyFuture(PdfPermissions::unknown());
    return core().permissions(document);
}
