/*
 * Runs PDF work on one worker thread and hands the results back as futures. A public call on the
 * UI thread wraps its work in a task; the worker looks up the open document by the handle's id,
 * does the work and finishes the promise. Documents are shared by path and counted by handle, and
 * the last handle's release closes the document on the worker. The core holding thread and
 * documents is made at the first request and dropped at shutdown, after which a new request makes
 * a fresh one.
 */
#include "document_view/engine/pdf_engine.h"

#include "document_view/engine/pdf_open_document.h"
#include "document_view/engine/pdf_task_thread.h"
#include "platform/ui_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <functional>
#include <unordered_map>
#include <utility>

Q_LOGGING_CATEGORY(lcPdfEngine, "orvalis.pdf.engine", QtInfoMsg)

namespace {

// Document ids stay unique across restarts of the worker.
std::atomic<quint64> nextDocumentId{1};

// Gives an answer that needs no worker the same form as one that does. The result stays in the
// state shared with the future after the local promise is gone.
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

// The worker and the documents open on it. Everything but posting and the document
// count is touched on the worker thread only.
class PdfEngineCore : public std::enable_shared_from_this<PdfEngineCore> {
public:
    ~PdfEngineCore() { stop(); }
    bool post(PdfTaskThread::Task task, PdfRequestPriority priority = PdfRequestPriority::Visible)
    {
        return _thread.post(std::move(task), priority);
    }
    void stop();
    int openDocumentCount() const { return _openCount.load(); }
    int renderCount() const { return _renderCount.load(); }
    void countRender() { ++_renderCount; }

    bool isOnWorker() const { return QThread::currentThread() == &_thread; }
    bool isMoreUrgentWaiting(PdfRequestPriority priority) { return _thread.isMoreUrgentWaiting(priority); }

    // On the worker:
    PdfOpenResult open(const QString& path, const PdfFirstPagePlanner& firstPage);
    PdfOpenDocument* find(const PdfDocumentRef& document);

private:
    struct Entry {
        std::unique_ptr<PdfOpenDocument> document;
        // Kept so that release() can also remove the path's entry from _idByPath.
        QString key;
        PdfPageInfo firstPage;
        int handles = 0;  // handles made for it and not yet released
        // Weak, because a strong reference here would keep the handle alive and its release would
        // never be posted.
        std::weak_ptr<PdfEngineDocument> handle;
        std::optional<PdfFirstPageImage> firstPageImage;  // until an open result takes it
    };

    PdfOpenResult resultFor(quint64 id, Entry& entry);
    static std::optional<PdfFirstPageImage> drawFirstPage(PdfOpenDocument& document, const PdfPageInfo& firstPage,
                                                          const PdfFirstPagePlanner& planner);
    void release(quint64 id);
    void closeAll();

    PdfTaskThread _thread;
    // Atomic because the engine reads the counts from outside the worker while tasks change them.
    std::atomic<int> _openCount{0};
    std::atomic<int> _renderCount{0};
    std::unordered_map<quint64, Entry> _entries;
    QHash<QString, quint64> _idByPath;
};

void PdfEngineCore::stop()
{
    _thread.stop([this] { closeAll(); });
}

PdfOpenResult PdfEngineCore::open(const QString& path, const PdfFirstPagePlanner& firstPage)
{
    Q_ASSERT(isOnWorker());
    // Different spellings of one path, such as `a/../b.pdf` and `b.pdf`, share a document.
    // Symbolic links are not resolved, so a link and its target open separately. While a document
    // is open, opening its path again returns it without reading the file anew, and the planner
    // passed with that call is not used.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const auto found = _idByPath.constFind(key); found != _idByPath.constEnd())
        return resultFor(*found, _entries.at(*found));

    QElapsedTimer timer;
    timer.start();
    PdfOpenResult failed;
    std::unique_ptr<PdfOpenDocument> document = PdfOpenDocument::open(path, failed.failure);
    if (!document) {
        qCDebug(lcPdfEngine) << "could not open" << path << "engine error" << failed.failure->engineError;
        return failed;
    }
    const quint64 id = nextDocumentId++;
    Entry& entry = _entries[id];
    entry.document = std::move(document);
    entry.key = key;
    entry.firstPage = entry.document->firstPageSize();
    _idByPath.insert(key, id);
    ++_openCount;
    qCDebug(lcPdfEngine) << "opened" << path << entry.document->pageCount() << "pages in" << timer.elapsed() << "ms";
    PdfOpenResult result = resultFor(id, entry);
    if (firstPage)
        entry.firstPageImage = drawFirstPage(*entry.document, entry.firstPage, firstPage);
    return result;
}

std::optional<PdfFirstPageImage> PdfEngineCore::drawFirstPage(PdfOpenDocument& document, const PdfPageInfo& firstPage,
                                                               const PdfFirstPagePlanner& planner)
{
    if (!firstPage.known)
        return std::nullopt;
    // The planner is called on the worker thread, so it must not touch widgets or other state
    // owned by the UI thread. It may return nothing to decline the draw.
    const std::optional<PdfPagePart> part = planner(firstPage.size, document.pageCount());
    if (!part)
        return std::nullopt;
    QImage image = document.render(0, part->pageImageSize, part->clip);
    if (image.isNull())
        return std::nullopt;
    return PdfFirstPageImage{*part, std::move(image)};
}

PdfOpenResult PdfEngineCore::resultFor(quint64 id, Entry& entry)
{
    PdfDocumentRef handle = entry.handle.lock();
    if (!handle) {
        // A handle whose last reference went may still have its release queued; the
        // count keeps the document open until every handle made for it is released.
        std::weak_ptr<PdfEngineCore> core = weak_from_this();
        // Suppose handle A has gone but its release is still queued when the path is opened again:
        // handle B raises the count to 2, A's release lowers it to 1, and the document stays open
        // for B.
        handle = std::make_shared<PdfEngineDocument>(
            id, entry.key, entry.document->pageCount(), entry.firstPage, [core, id] {
                // The handle may outlive the core, so it holds a weak reference and does nothing
                // once the core is gone.
                if (const std::shared_ptr<PdfEngineCore> alive = core.lock()) {
                    PdfEngineCore* worker = alive.get();
                    worker->post([worker, id] { worker->release(id); });
                }
            });
        entry.handle = handle;
        ++entry.handles;
    }
    PdfOpenResult result;
    result.document = handle;
    result.pageCount = entry.document->pageCount();
    result.firstPage = entry.firstPage;
    // The exchange empties the entry, so one result gets the image. A plain move would leave the
    // optional set, holding a moved-from image.
    result.firstPageImage = std::exchange(entry.firstPageImage, std::nullopt);
    return result;
}

PdfOpenDocument* PdfEngineCore::find(const PdfDocumentRef& document)
{
    Q_ASSERT(isOnWorker());
    const auto found = _entries.find(document->id());
    // Null when the document was closed by a stop or belongs to an earlier worker; as ids are not
    // reused, an old handle cannot match a newer document.
    return found == _entries.end() ? nullptr : found->second.document.get();
}

void PdfEngineCore::release(quint64 id)
{
    Q_ASSERT(isOnWorker());
    const auto found = _entries.find(id);
    // A release can arrive after closeAll() has removed the entry, and is then ignored.
    if (found == _entries.end() || --found->second.handles > 0)
        return;
    _idByPath.remove(found->second.key);
    _entries.erase(found);
    --_openCount;
}

void PdfEngineCore::closeAll()
{
    _idByPath.clear();
    _entries.clear();
    _openCount = 0;
}

namespace {

// Runs `work` on the worker and delivers its result through the returned future. A
// request the worker no longer takes ends cancelled.
template <typename T, typename Work>
QFuture<T> request(PdfEngineCore& core, PdfRequestPriority priority, Work work)
{
    // QPromise cannot be copied, so the task holds it through a shared pointer. If the task is
    // destroyed without running, the last reference goes with it, and the promise's destructor
    // cancels the future.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    core.post(
        [promise, work = std::move(work)]() mutable {
            promise->addResult(work());
            promise->finish();
        },
        priority);
    return future;
}

// Runs `work` with the worker's side of `document`; `fallback` when there is none.
template <typename T, typename Work>
QFuture<T> requestOn(PdfEngineCore& core, const PdfDocumentRef& document, PdfRequestPriority priority, T fallback,
                     Work work)
{
    if (!document)
        return readyFuture<T>(std::move(fallback));
    PdfEngineCore* worker = &core;
    // The captured handle keeps the document from being released while the request waits in the
    // queue. The fallback is returned when find() has no document for it, for example after a
    // restart of the worker.
    return request<T>(core, priority, [worker, document, fallback = std::move(fallback), work = std::move(work)]() {
        PdfOpenDocument* open = worker->find(document);
        return open ? work(*open) : fallback;
    });
}

// Reads page infos from `firstPage` until the budget is spent or `giveWay` says that more
// urgent work is waiting; at least one page either way.
QList<PdfPageInfo> readPageInfoBatch(PdfOpenDocument& document, int firstPage, int budgetMs,
                                     const std::function<bool()>& giveWay)
{
    QElapsedTimer timer;
    timer.start();
    QList<PdfPageInfo> infos;
    for (int page = qMax(0, firstPage); page < document.pageCount(); ++page) {
        infos.append(document.pageInfo(page));
        // Checked after the append, so a budget of 0 from page 5 still yields page 5 and the
        // caller can go on from 6. A start at or past the page count gives an empty list.
        if (timer.elapsed() >= budgetMs || giveWay())
            break;
    }
    qCDebug(lcPdfEngine) << "read" << infos.size() << "page sizes from page" << firstPage << "in" << timer.elapsed()
                         << "ms";
    return infos;
}

}  // namespace

PdfEngine::PdfEngine() = default;

PdfEngine::~PdfEngine()
{
    shutDown();
}

PdfEngineCore& PdfEngine::core()
{
    // Created without a lock, which is why the requests assert that they are on the UI thread.
    if (!_core) {
        _core = std::make_shared<PdfEngineCore>();
    }
    return *_core;
}

void PdfEngine::shutDown()
{
    if (!_core)
        return;
    // Taken out of the member first, so the engine already counts as shut down while the worker
    // stops, and a second call returns at once.
    const std::shared_ptr<PdfEngineCore> stopping = std::move(_core);
    stopping->stop();
}

int PdfEngine::openDocumentCount() const
{
    return _core ? _core->openDocumentCount() : 0;
}

int PdfEngine::renderCount() const
{
    return _core ? _core->renderCount() : 0;
}

QFuture<PdfOpenResult> PdfEngine::open(const QString& path, PdfFirstPagePlanner firstPage)
{
    Q_ASSERT(isOnUiThread());
    PdfEngineCore* worker = &core();
    return request<PdfOpenResult>(*worker, PdfRequestPriority::Visible, [worker, path, firstPage = std::move(firstPage)] {
        return worker->open(path, firstPage);
    });
}

QFuture<QList<PdfPageInfo>> PdfEngine::readPageInfos(const PdfDocumentRef& document, int firstPage, int budgetMs)
{
    Q_ASSERT(isOnUiThread());
    PdfEngineCore* worker = &core();
    return requestOn(*worker, document, PdfRequestPriority::PageSizes, QList<PdfPageInfo>(),
                     [worker, firstPage, budgetMs](PdfOpenDocument& open) {
        return readPageInfoBatch(open, firstPage, budgetMs,
                                 [worker] { return worker->isMoreUrgentWaiting(PdfRequestPriority::PageSizes); });
    });
}

QFuture<QImage> PdfEngine::render(const PdfDocumentRef& document, int page, QSize pageImageSize, QRect clip,
                                  PdfCancelFlag cancel, PdfRequestPriority priority)
{
    Q_ASSERT(isOnUiThread());
    PdfEngineCore* worker = &core();
    return requestOn(*worker, document, priority, QImage(),
                     [worker, page, pageImageSize, clip, cancel](PdfOpenDocument& open) {
        // Read when the task gets its turn, so a draw cancelled while queued costs nothing and is
        // not counted. The flag is not looked at again here once drawing has begun.
        if (cancel && cancel->load())
            return QImage();
        worker->countRender();
        QImage image = open.render(page, pageImageSize, clip);
        return image;
    });
}

QFuture<PdfPageText> PdfEngine::readText(const PdfDocumentRef& document, int page)
{
    Q_ASSERT(isOnUiThread());
    // Copied on the UI thread, so the worker never reads the member and a later change affects
    // only later requests.
    const int budgetMs = _textBoxBudgetMs;
    return requestOn(core(), document, PdfRequestPriority::Text, PdfPageText(), [page, budgetMs](PdfOpenDocument& open) {
        // The time starts when the worker takes up the task, so waiting in the queue uses none of
        // it. A negative budget means no limit.
        const QDeadlineTimer deadline = budgetMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(budgetMs);
        return open.pageText(page, deadline);
    });
}

void PdfEngine::setTextBoxBudgetMs(int budgetMs)
{
    _textBoxBudgetMs = budgetMs;
}

QFuture<std::optional<quint32>> PdfEngine::permissions(const PdfDocumentRef& document)
{
    Q_ASSERT(isOnUiThread());
    // An empty optional also comes back when there is no open document to ask.
    return requestOn(core(), document, PdfRequestPriority::Text, std::optional<quint32>(),
                     [](PdfOpenDocument& open) { return open.permissions(); });
}
