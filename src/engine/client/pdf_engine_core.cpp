#include "engine/client/pdf_engine_core.h"

#include "engine/client/pdf_helper_limits.h"
#include "engine/protocol/pdf_shared_image.h"
#include "platform/native_path.h"

#include <QLoggingCategory>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPdfEngine, "orvalis.pdf.engine", QtInfoMsg)

using namespace pdf_helper_protocol;

namespace {

// Document ids stay unique across engines and helpers.
std::atomic<quint64> nextDocumentId{1};

// How often a render under way is looked at while it may have become unwanted.
constexpr int kWatchPeriodMs = 50;
// Helpers that end before serving anything, in a row, before the engine counts as unavailable
// (until new work is asked for).
constexpr int kDeathsBeforeUnavailable = 3;
// Helpers ending while serving one request, before it is given up.
constexpr int kFaultsBeforeGivingUp = 2;

template <typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T>
std::function<void()> deliver(std::shared_ptr<QPromise<T>> promise, T value)
{
    return [promise = std::move(promise), value = std::move(value)]() mutable {
        promise->addResult(std::move(value));
        promise->finish();
    };
}

QString keyOf(const QString& path)
{
    return absoluteNativePath(path);
}

bool isCancelled(const PdfCancelFlag& cancel)
{
    return cancel && cancel->load();
}

// Requests the helper answers in part when told to give way.
bool isBatch(pdf_helper_protocol::Operation operation)
{
    return operation == Operation::PageInfos || operation == Operation::PlainTexts || operation == Operation::Text;
}

}  // namespace

PdfEngineCore::PdfEngineCore(PdfEngine::Options options) : _options(std::move(options))
{
    _clock.start();
    int ends[2] = {-1, -1};
    if (::pipe(ends) == 0) {
        _wakeRead.reset(ends[0]);
        _wakeWrite.reset(ends[1]);
        for (int end : ends) {
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        }
    }
}

PdfEngineCore::~PdfEngineCore()
{
    stop();
}

void PdfEngineCore::start()
{
    std::lock_guard lock(_mutex);
    if (_stopping)
        return;
    _startWanted = true;
    startThreadIfNeeded();
    wake();
}

void PdfEngineCore::adoptHelper(PdfHelperProcess helper)
{
    std::lock_guard lock(_mutex);
    if (!_stopping && !_helper)
        _nextHelper = std::move(helper);
}

void PdfEngineCore::stop()
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        _stopping = true;
        // Ended here, not by the engine's thread, so that quitting never waits for a render.
        if (_helper)
            _helper->end();
        if (_nextHelper)
            _nextHelper->end();
    }
    wake();
    if (_thread.joinable())
        _thread.join();
    std::array<std::deque<std::unique_ptr<Job>>, kPdfRequestPriorityCount> dropped;
    std::optional<InFlight> flight;
    {
        std::lock_guard lock(_mutex);
        dropped.swap(_queues);
        flight.swap(_inFlight);
        _channel.close();
        _helper.reset();
        _nextHelper.reset();
        _standbyPid = 0;
        _documents.clear();
        _idByKey.clear();
        _openCount = 0;
        _helperPid = 0;
    }
    // Promises that go unfinished end their futures cancelled.
}

void PdfEngineCore::wake()
{
    const char byte = 1;
    if (_wakeWrite.isValid())
        [[maybe_unused]] const ssize_t written = ::write(_wakeWrite.get(), &byte, 1);
}

void PdfEngineCore::startThreadIfNeeded()
{
    if (_thread.joinable())
        return;
    // The engine's thread uses the toolkit's objects (the request encoder writes into one). The
    // toolkit takes the first thread that does as the program's main thread, and the program
    // starts its engine before its application exists: the thread that will run the
    // application makes itself known to the toolkit first.
    QThread::currentThread();
    _thread = std::thread([this] { run(); });
}

void PdfEngineCore::post(std::unique_ptr<Job> job)
{
    std::lock_guard lock(_mutex);
    if (_stopping)
        return;  // the promises end cancelled
    _unavailable.clear();
    _deathsAtStart = 0;
    _queues[size_t(job->priority)].push_back(std::move(job));
    startThreadIfNeeded();
    wake();
}

void PdfEngineCore::release(quint64 id)
{
    {
        std::lock_guard lock(_releaseMutex);
        _released.push_back(id);
    }
    wake();
}

// ---- Requests -------------------------------------------------------------------------------

QFuture<PdfOpenResult> PdfEngineCore::open(const QString& path, PdfFirstPagePlanner firstPage)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::Open;
    job->path = path;
    job->key = keyOf(path);
    job->planner = std::move(firstPage);
    job->opened = startedPromise<PdfOpenResult>();
    QFuture<PdfOpenResult> future = job->opened->future();
    post(std::move(job));
    return future;
}

QFuture<QList<PdfPageInfo>> PdfEngineCore::readPageInfos(const PdfDocumentRef& document, int firstPage, int budgetMs)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::PageInfos;
    job->priority = PdfRequestPriority::PageSizes;
    job->documentId = document->id();
    job->keepsOpen = document;
    job->pageIndex = qMax(0, firstPage);
    job->budgetMs = qMax(0, budgetMs);
    job->infos = startedPromise<QList<PdfPageInfo>>();
    QFuture<QList<PdfPageInfo>> future = job->infos->future();
    if (firstPage >= document->pageCount())
        deliver(job->infos, QList<PdfPageInfo>())();
    else
        post(std::move(job));
    return future;
}

QFuture<QImage> PdfEngineCore::render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                      PdfCancelFlag cancel, PdfRequestPriority priority)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::Render;
    job->priority = priority;
    job->documentId = document->id();
    job->keepsOpen = document;
    job->pageIndex = pageIndex;
    job->pageImageSize = pageImageSize;
    job->clip = clip;
    if (const std::shared_ptr<QPromise<QImage>> joined = joinRender(*job, cancel))
        return joined->future();
    auto promise = startedPromise<QImage>();
    QFuture<QImage> future = promise->future();
    if (std::optional<QImage> drawn = takeFirstDraw(*job)) {
        deliver(promise, *drawn)();
        return future;
    }
    if (isCancelled(cancel) || pageIndex < 0 || pageIndex >= document->pageCount() || pageImageSize.isEmpty()) {
        deliver(promise, QImage())();
        return future;
    }
    job->waiters.push_back({std::move(promise), std::move(cancel)});
    post(std::move(job));
    return future;
}

// A render of exactly the same image already waiting or under way, at least as urgent: the new
// request waits for that one's image.
std::shared_ptr<QPromise<QImage>> PdfEngineCore::joinRender(const Job& job, const PdfCancelFlag& cancel)
{
    const auto sameImage = [&job](const Job& other) {
        return other.operation == Operation::Render && other.documentId == job.documentId && other.pageIndex == job.pageIndex
               && other.pageImageSize == job.pageImageSize && other.clip == job.clip;
    };
    std::lock_guard lock(_mutex);
    Job* found = nullptr;
    if (_inFlight && _inFlight->job && sameImage(*_inFlight->job))
        found = _inFlight->job.get();
    for (size_t kind = 0; !found && kind <= size_t(job.priority); ++kind) {
        for (const std::unique_ptr<Job>& waiting : _queues[kind])
            if (sameImage(*waiting))
                found = waiting.get();
    }
    if (!found)
        return nullptr;
    auto promise = startedPromise<QImage>();
    found->waiters.push_back({promise, cancel});
    return promise;
}

// The first draw of page 1, made right after an open for the view that opens the same file next,
// answers that view's render of exactly that part, also when the view's own open was answered
// before the draw was done.
std::optional<QImage> PdfEngineCore::takeFirstDraw(const Job& job)
{
    std::lock_guard lock(_mutex);
    const auto found = _documents.find(job.documentId);
    if (found == _documents.end() || !found->second.firstPageImage || job.pageIndex != 0)
        return std::nullopt;
    const PdfPagePart& part = found->second.firstPageImage->part;
    if (part.pageImageSize != job.pageImageSize || part.clip != job.clip)
        return std::nullopt;
    return std::exchange(found->second.firstPageImage, std::nullopt)->image;
}

QFuture<PdfPageText> PdfEngineCore::readText(const PdfDocumentRef& document, int pageIndex, int budgetMs)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::Text;
    job->priority = PdfRequestPriority::Text;
    job->documentId = document->id();
    job->keepsOpen = document;
    job->pageIndex = pageIndex;
    job->budgetMs = budgetMs < 0 ? -1 : budgetMs;
    job->text = startedPromise<PdfPageText>();
    QFuture<PdfPageText> future = job->text->future();
    if (pageIndex < 0 || pageIndex >= document->pageCount())
        deliver(job->text, PdfPageText())();
    else
        post(std::move(job));
    return future;
}

QFuture<QStringList> PdfEngineCore::readPlainTexts(const PdfDocumentRef& document, int firstPage, int lastPage,
                                                   int budgetMs)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::PlainTexts;
    job->priority = PdfRequestPriority::Text;
    job->documentId = document->id();
    job->keepsOpen = document;
    job->pageIndex = qMax(0, firstPage);
    job->lastPage = qMin(lastPage, document->pageCount() - 1);
    job->budgetMs = qMax(0, budgetMs);
    job->plainTexts = startedPromise<QStringList>();
    QFuture<QStringList> future = job->plainTexts->future();
    if (job->pageIndex > job->lastPage)
        deliver(job->plainTexts, QStringList())();
    else
        post(std::move(job));
    return future;
}

QFuture<PdfPermissions> PdfEngineCore::permissions(const PdfDocumentRef& document)
{
    auto job = std::make_unique<Job>();
    job->operation = Operation::Permissions;
    job->priority = PdfRequestPriority::Text;
    job->documentId = document->id();
    job->keepsOpen = document;
    job->permissionWord = startedPromise<PdfPermissions>();
    QFuture<PdfPermissions> future = job->permissionWord->future();
    post(std::move(job));
    return future;
}

// ---- The engine's thread --------------------------------------------------------------------

void PdfEngineCore::run()
{
    for (;;) {
        Completions done;
        int timeoutMs = -1;
        int socket = -1;
        {
            std::lock_guard lock(_mutex);
            if (_stopping)
                return;
            takeReleases();
            if (ensureHelper(done)) {
                answerOpensOfOpenDocuments(done);
                dispatch(done);
                sendGiveWayIfUrgentWaits();
                renewBloatedHelperOnceIdle(done);
            }
            // Work left waiting without a helper (the one just started ended as it was sent its
            // request) is looked at again soon: nothing else may wake this thread.
            if (_inFlight || hasWork())
                timeoutMs = kWatchPeriodMs;
            socket = _channel.descriptor();
        }
        for (std::function<void()>& completion : done)
            completion();
        done.clear();

        pollfd watched[2] = {{_wakeRead.get(), POLLIN, 0}, {socket, POLLIN, 0}};
        const int ready = ::poll(watched, socket >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (watched[0].revents & POLLIN) {
            char drained[64];
            while (::read(_wakeRead.get(), drained, sizeof drained) > 0) {
            }
        }
        {
            std::lock_guard lock(_mutex);
            if (_stopping)
                return;
            if (socket >= 0 && socket == _channel.descriptor() && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)))
                readAnswers(done);
            stopUnwantedRender(done);
            stopUnwantedOpen(done);
            stopPastDeadline(done);
            replaceHungHelper(done);
            keepStandbyHelper();
        }
        for (std::function<void()>& completion : done)
            completion();
    }
}

PdfEngineActivity PdfEngineCore::activity() const
{
    PdfEngineActivity activity;
    activity.openDocuments = _openCount.load();
    activity.rendersSent = _rendersSent.load();
    activity.rendersAnswered = _renderCount.load();
    activity.pageInfoBatchesSent = _pageInfoBatchesSent.load();
    activity.textReadsSent = _textReadsSent.load();
    activity.helperStarts = _helperStarts.load();
    activity.standbyHelperStarts = _standbyHelperStarts.load();
    activity.helper = _helperPid.load();
    activity.standbyHelper = _standbyPid.load();
    return activity;
}

void PdfEngineCore::takeReleases()
{
    std::vector<quint64> released;
    {
        std::lock_guard lock(_releaseMutex);
        released.swap(_released);
    }
    for (quint64 id : released) {
        const auto found = _documents.find(id);
        if (found == _documents.end() || --found->second.references > 0)
            continue;
        if (found->second.openInHelper && _channel.isOpen()) {
            Request close;
            close.operation = Operation::Close;
            close.document = id;
            _channel.send(encodeRequest(close));
        }
        // The path may name a newer document by now.
        if (_idByKey.value(found->second.key) == id)
            _idByKey.remove(found->second.key);
        _documents.erase(found);
        --_openCount;
    }
}

bool PdfEngineCore::hasWork() const
{
    if (_inFlight)
        return true;
    for (const auto& queue : _queues)
        if (!queue.empty())
            return true;
    return false;
}

// Starts a helper when there is work for one; false when none runs.
bool PdfEngineCore::ensureHelper(Completions& done)
{
    if (_helper)
        return true;
    if (!_unavailable.isEmpty() || (!hasWork() && !_startWanted))
        return false;
    QString error;
    std::optional<PdfHelperProcess> started = std::exchange(_nextHelper, std::nullopt);
    _nextHelperIsStandby = false;
    _standbyPid = 0;
    if (!started)
        started = startHelper(error);
    if (!started) {
        failEverything(error, done);
        return false;
    }
    ++_helperStarts;
    _opensInHelper = 0;
    _helperAnswered = false;
    _helperPid = started->processId();
    _helperServingSince.start();
    _channel = PdfHelperChannel(started->takeSocket());
    _helper = std::move(started);
    for (auto& [id, document] : _documents)
        document.openInHelper = false;
    return true;
}

// Opens of a document that is open already need nothing of the helper: they are answered at
// once, ahead of whatever the helper is doing.
void PdfEngineCore::answerOpensOfOpenDocuments(Completions& done)
{
    std::deque<std::unique_ptr<Job>>& visible = _queues[size_t(PdfRequestPriority::Visible)];
    for (auto job = visible.begin(); job != visible.end();) {
        const auto found = (*job)->operation == Operation::Open ? _idByKey.constFind((*job)->key) : _idByKey.constEnd();
        if (found == _idByKey.constEnd()) {
            ++job;
            continue;
        }
        const quint64 id = *found;
        Document& document = _documents.at(id);
        // A file rewritten or replaced since the document was opened is another document: those
        // who hold the open one keep it, and this open reads the file anew.
        if (FileVersion::ofPath((*job)->path) != document.version) {
            _idByKey.remove((*job)->key);
            ++job;
            continue;
        }
        done.push_back(deliver((*job)->opened, resultFor(id, document)));
        planFirstDraw(id, document, (*job)->planner);
        job = visible.erase(job);
    }
}

void PdfEngineCore::dispatch(Completions& done)
{
    while (!_inFlight && _helper) {
        std::unique_ptr<Job> job = takeNextJob(done);
        if (!job)
            return;
        if (isDueForRenewal(*job)) {
            requeueFirst(std::move(job));
            helperEnded(Ending::OnPurpose, done);
            if (!ensureHelper(done))
                return;
            continue;
        }
        // A document open before the helper was replaced is opened again in the new one first.
        if (job->operation != Operation::Open && !findDocument(job->documentId)->openInHelper) {
            const quint64 id = job->documentId;
            requeueFirst(std::move(job));
            sendReopen(id, done);
            continue;
        }
        send(std::move(job), done);
    }
}

// A helper that has opened its share of files is replaced before it opens another, while it
// serves nothing.
bool PdfEngineCore::isDueForRenewal(const Job& job) const
{
    return job.operation == Operation::Open && _options.opensBeforeRenewal > 0
           && _opensInHelper >= _options.opensBeforeRenewal;
}

// The next job worth sending; jobs that need no helper any more are finished on the way.
std::unique_ptr<PdfEngineCore::Job> PdfEngineCore::takeNextJob(Completions& done)
{
    for (auto& queue : _queues) {
        while (!queue.empty()) {
            std::unique_ptr<Job> job = std::move(queue.front());
            queue.pop_front();
            if (isCancelledOpen(*job)) {
                fail(*job, done);
                continue;
            }
            if (job->operation == Operation::Open)
                return job;
            Document* document = findDocument(job->documentId);
            const bool unusable = !document || document->lost
                                  || (job->operation == Operation::Render
                                      && (!isWanted(*job) || document->brokenPages.contains(job->pageIndex)));
            if (unusable) {
                fail(*job, done);
                continue;
            }
            return job;
        }
    }
    return nullptr;
}

void PdfEngineCore::send(std::unique_ptr<Job> job, Completions& done)
{
    Request request;
    request.operation = job->operation;
    request.serial = _nextSerial++;
    request.document = job->documentId;
    request.pageIndex = job->pageIndex;
    request.lastPage = job->lastPage;
    request.budgetMs = job->budgetMs;
    request.pageImageSize = job->pageImageSize;
    request.clip = job->clip;
    InFlight flight;
    flight.serial = request.serial;
    flight.operation = job->operation;
    std::vector<int> descriptors;
    if (job->operation == Operation::Open) {
        // The program opens the file; the helper reads it through the descriptor it is given.
        UniqueFd file = openRegularFile(job->path);
        const std::optional<FileVersion> version = FileVersion::ofDescriptor(file.get());
        if (!version) {
            fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::File, 2, {}});
            return;
        }
        job->documentId = nextDocumentId++;
        request.document = job->documentId;
        request.fileSize = version->size;
        request.fileModifiedNs = version->modifiedNs;
        request.name = job->path;
        flight.openedFile = std::move(file);
        flight.version = *version;
        descriptors.push_back(flight.openedFile.get());
        ++_opensInHelper;
    }
    flight.job = std::move(job);
    flight.started.start();
    flight.progress = progressWatch();
    _idleHelperLookedAt = false;
    _inFlight = std::move(flight);
    if (!_channel.send(encodeRequest(request), descriptors)) {
        helperEnded(Ending::BeforeServing, done);
        return;
    }
    if (request.operation == Operation::Render)
        ++_rendersSent;
    else if (request.operation == Operation::PageInfos)
        ++_pageInfoBatchesSent;
    else if (request.operation == Operation::Text)
        ++_textReadsSent;
}

void PdfEngineCore::sendReopen(quint64 id, Completions& done)
{
    const Document& document = _documents.at(id);
    Request request;
    request.operation = Operation::Open;
    request.serial = _nextSerial++;
    request.document = id;
    request.fileSize = document.version.size;
    request.fileModifiedNs = document.version.modifiedNs;
    request.name = document.key;
    InFlight flight;
    flight.serial = request.serial;
    flight.operation = Operation::Open;
    flight.reopening = id;
    flight.started.start();
    flight.progress = progressWatch();
    ++_opensInHelper;
    _inFlight = std::move(flight);
    if (!_channel.send(encodeRequest(request), {document.file.get()}))
        helperEnded(Ending::BeforeServing, done);
}

// A batch of page sizes or texts ends early when something more urgent waits.
void PdfEngineCore::sendGiveWayIfUrgentWaits()
{
    if (!_inFlight || !isBatch(_inFlight->operation) || _inFlight->gaveWay
        || _queues[size_t(PdfRequestPriority::Visible)].empty())
        return;
    _inFlight->gaveWay = true;
    Request giveWay;
    giveWay.operation = Operation::GiveWay;
    _channel.send(encodeRequest(giveWay));
}

void PdfEngineCore::readAnswers(Completions& done)
{
    for (;;) {
        const PdfHelperChannel::ReadStatus status = _channel.readAvailable();
        while (std::optional<PdfHelperFrame> frame = _channel.takeFrame()) {
            if (!takeAnswer(std::move(*frame), done)) {
                qCWarning(lcPdfEngine) << "the engine's helper sent an answer that does not fit; it is replaced";
                helperEnded(Ending::WhileServing, done);
                return;
            }
        }
        switch (status) {
        case PdfHelperChannel::ReadStatus::Read:
            continue;
        case PdfHelperChannel::ReadStatus::Nothing:
            return;
        case PdfHelperChannel::ReadStatus::Malformed:
            qCWarning(lcPdfEngine) << "the engine's helper broke the message format; it is replaced";
            helperEnded(Ending::WhileServing, done);
            return;
        case PdfHelperChannel::ReadStatus::Closed:
            helperEnded(_inFlight && !hasFailedToStart() ? Ending::WhileServing : Ending::BeforeServing, done);
            return;
        }
    }
}

// Takes the answer to the request in flight; false when it is not one (nothing is in flight,
// or it does not fit the request), which counts as a fault of the helper.
bool PdfEngineCore::takeAnswer(PdfHelperFrame frame, Completions& done)
{
    if (!_inFlight)
        return false;
    const std::optional<Answer> answer = decodeAnswer(_inFlight->operation, frame.message);
    if (!answer || answer->serial != _inFlight->serial
        || int(frame.descriptors.size()) != descriptorCount(_inFlight->operation, *answer))
        return false;
    if (_inFlight->reopening) {
        Document* document = findDocument(_inFlight->reopening);
        _helperAnswered = true;
        if (document) {
            // The same file as before, or it counts as lost rather than show another.
            const bool same = answer->opened && answer->pageCount == document->pageCount;
            document->openInHelper = same;
            document->lost = !same;
            if (same)
                document->reopenFaults = 0;  // faults count per episode of reopening
            else
                qCWarning(lcPdfEngine).noquote() << "the document" << document->key
                                                 << "no longer opens as it did; its pages are not drawn again";
        }
        _inFlight.reset();
        _deathsAtStart = 0;
        return true;
    }
    Job& job = *_inFlight->job;
    Document* document = job.operation == Operation::Open ? nullptr : findDocument(job.documentId);
    switch (_inFlight->operation) {
    case Operation::Open:
        finishOpen(*answer, done);
        break;
    case Operation::PageInfos: {
        const qsizetype count = answer->pageInfos.size();
        if (!document || job.pageIndex + count > document->pageCount || (count == 0 && job.pageIndex < document->pageCount))
            return false;
        done.push_back(deliver(job.infos, answer->pageInfos));
        break;
    }
    case Operation::Render:
        if (!finishRender(*answer, frame.descriptors, done))
            return false;
        break;
    case Operation::Text:
        // A reading that gave way goes on, ahead of other text work, once the urgent work is done.
        if (answer->gaveWay)
            requeueFirst(std::move(_inFlight->job));
        else
            done.push_back(deliver(job.text, answer->text));
        break;
    case Operation::PlainTexts:
        if (!finishPlainTexts(*answer, done))
            return false;
        break;
    case Operation::Permissions:
        done.push_back(deliver(job.permissionWord, answer->permissions));
        break;
    case Operation::Close:
    case Operation::GiveWay:
        return false;
    }
    _inFlight.reset();
    _deathsAtStart = 0;
    _helperAnswered = true;
    return true;
}

// A helper that exits as one that cannot start, before it has answered anything (a broken
// installation, a library missing, no lock-down to be had), ended through no fault of the request
// it was sent, which waits for the next helper; three in a row make the engine unavailable. One
// that crashes is taken to have crashed on its request.
bool PdfEngineCore::hasFailedToStart()
{
    constexpr int kExitWaitMs = 20;
    return !_helperAnswered && _helper && _helper->exitedUnableToStart(kExitWaitMs);
}

void PdfEngineCore::finishOpen(const Answer& answer, Completions& done)
{
    Job& job = *_inFlight->job;
    if (!answer.opened) {
        PdfOpenResult failed;
        failed.failure = answer.failure;
        done.push_back(deliver(job.opened, failed));
        return;
    }
    const quint64 id = job.documentId;
    Document& document = _documents[id];
    document.key = job.key;
    document.file = std::move(_inFlight->openedFile);
    document.version = _inFlight->version;
    document.pageCount = answer.pageCount;
    document.firstPage = answer.firstPage;
    document.openInHelper = true;
    _idByKey.insert(job.key, id);
    ++_openCount;
    done.push_back(deliver(job.opened, resultFor(id, document)));
    planFirstDraw(id, document, job.planner);
}

// The first open that brings a planner has page 1's part drawn right after, ahead of all else;
// the document may have been opened before without one (launched with a file, the program asks
// for the file before its toolkit has started).
void PdfEngineCore::planFirstDraw(quint64 id, Document& document, const PdfFirstPagePlanner& planner)
{
    if (!planner || document.firstDrawPlanned || !document.firstPage.known)
        return;
    document.firstDrawPlanned = true;
    const std::optional<PdfPagePart> part = planner(document.firstPage.size, document.pageCount);
    if (!part || part->pageImageSize.isEmpty())
        return;
    auto draw = std::make_unique<Job>();
    draw->operation = Operation::Render;
    draw->documentId = id;
    draw->pageImageSize = part->pageImageSize;
    draw->clip = part->clip;
    draw->keptForNextOpen = true;
    draw->firstPagePart = *part;
    requeueFirst(std::move(draw));
}

bool PdfEngineCore::finishRender(const Answer& answer, std::vector<UniqueFd>& descriptors, Completions& done)
{
    Job& job = *_inFlight->job;
    QImage image;
    if (answer.image) {
        const QSize expected = job.clip.isEmpty() ? job.pageImageSize : job.clip.size();
        if (answer.image->size != expected)
            return false;
        image = mapSharedImage(descriptors.front(), *answer.image);
        if (image.isNull())
            return false;
    }
    ++_renderCount;
    for (RenderWaiter& waiter : job.waiters)
        done.push_back(deliver(waiter.promise, image));
    Document* document = findDocument(job.documentId);
    if (job.keptForNextOpen && document && job.waiters.empty() && !image.isNull())
        document->firstPageImage = PdfFirstPageImage{*job.firstPagePart, image};
    return true;
}

// A batch holds at least one page and no page past the last one asked for. The rest is asked
// for at once, ahead of other text work but after anything more urgent, so that the helper does
// not wait for the requester between batches.
bool PdfEngineCore::finishPlainTexts(const Answer& answer, Completions& done)
{
    Job& job = *_inFlight->job;
    const qsizetype count = answer.plainTexts.size();
    if (count == 0 || job.pageIndex + count > job.lastPage + 1)
        return false;
    job.plainTextsRead << answer.plainTexts;
    job.pageIndex += int(count);
    job.faults = 0;
    if (job.pageIndex > job.lastPage)
        done.push_back(deliver(job.plainTexts, std::exchange(job.plainTextsRead, {})));
    else
        requeueFirst(std::move(_inFlight->job));
    return true;
}

// A render under way that nobody wants any more is stopped by ending the helper, once it has
// run for its grace period and other work waits for the helper.
void PdfEngineCore::stopUnwantedRender(Completions& done)
{
    if (!_inFlight || !_inFlight->job || _inFlight->operation != Operation::Render || isWanted(*_inFlight->job))
        return;
    const bool othersWait = std::any_of(_queues.cbegin(), _queues.cend(), [](const auto& queue) { return !queue.empty(); });
    const bool documentOpen = _documents.count(_inFlight->job->documentId) > 0;
    const int graceMs = documentOpen ? _options.unwantedRenderGraceMs : _options.closedDocumentRenderGraceMs;
    if (!othersWait || _inFlight->started.elapsed() < graceMs)
        return;
    qCDebug(lcPdfEngine) << "stopping an unwanted render of page" << _inFlight->job->pageIndex << "after"
                         << _inFlight->started.elapsed() << "ms";
    helperEnded(Ending::OnPurpose, done);
}

// An open that nobody waits for any more is stopped at once: unlike a render, no later request
// can want it again, and the file it reads may hold the engine for good.
void PdfEngineCore::stopUnwantedOpen(Completions& done)
{
    if (!_inFlight || !_inFlight->job || !isCancelledOpen(*_inFlight->job)
        || _inFlight->started.elapsed() < _options.unwantedOpenGraceMs)
        return;
    stopInFlight("an open nobody waits for", std::nullopt, done);
}

// Every request but a render has a deadline; past it, the file is taken to hold the engine.
void PdfEngineCore::stopPastDeadline(Completions& done)
{
    if (!_inFlight || _inFlight->operation == Operation::Render
        || _inFlight->started.elapsed() < _options.requestDeadlineMs)
        return;
    if (_inFlight->reopening) {
        if (Document* document = findDocument(_inFlight->reopening)) {
            document->lost = true;
            qCWarning(lcPdfEngine).noquote() << "opening the document" << document->key
                                             << "again ran past its deadline; its pages are not drawn again";
        }
    }
    stopInFlight("a request past its deadline", PdfOpenFailure{PdfOpenFailure::Kind::EngineTimedOut, 1, {}}, done);
}

// A helper that neither runs nor uses processor time while a request waits on it is ended, as
// if it had crashed: the request is asked again of the next one (and given up once it has ended
// two), and the view carries on.
void PdfEngineCore::replaceHungHelper(Completions& done)
{
    if (!_inFlight || !_helper || !_inFlight->progress.looksHung(readHelperActivity(_helper->processId()), _clock.elapsed()))
        return;
    qCWarning(lcPdfEngine) << "the engine's helper made no progress for" << _options.hungHelperAfterMs
                           << "ms while a request waited; it is replaced";
    helperEnded(Ending::WhileServing, done);
}

// Looked at once each time the helper has finished its work.
void PdfEngineCore::renewBloatedHelperOnceIdle(Completions& done)
{
    if (hasWork() || !_helper || _idleHelperLookedAt)
        return;
    _idleHelperLookedAt = true;
    const std::optional<qint64> held = privateResidentBytes(_helper->processId());
    if (!held || *held <= _options.renewIdleHelperAboveBytes)
        return;
    qCInfo(lcPdfEngine) << "the engine's helper holds" << (*held >> 20) << "MiB with nothing to do; a new one takes over";
    helperEnded(Ending::OnPurpose, done);
    ensureHelper(done);  // ready before the next request comes
}

PdfHelperProgressWatch PdfEngineCore::progressWatch() const
{
    return PdfHelperProgressWatch(_clock.elapsed(), _options.hungHelperAfterMs);
}

// Ends the helper for the request it serves, which fails with `failure` (opens) or without a
// result; what waits behind it goes to the next helper.
void PdfEngineCore::stopInFlight(const char* why, std::optional<PdfOpenFailure> failure, Completions& done)
{
    qCWarning(lcPdfEngine).noquote() << "stopping" << why << "after" << _inFlight->started.elapsed() << "ms";
    std::unique_ptr<Job> job = std::move(_inFlight->job);
    _inFlight.reset();
    helperEnded(Ending::OnPurpose, done);
    if (job)
        fail(*job, done, failure);
}

std::optional<PdfHelperProcess> PdfEngineCore::startHelper(QString& error) const
{
    return PdfHelperProcess::start(
        _options.helperProgram.isEmpty() ? PdfHelperProcess::executablePath() : _options.helperProgram,
        _options.helperEnvironment, error);
}

// Starting a helper takes tens of milliseconds (loading the engine, listing the fonts, locking
// itself down). A render that has run long is the one most likely to be stopped, so a spare is
// started beside it and the next request does not wait for a start; with nothing left to do,
// the spare is ended.
void PdfEngineCore::keepStandbyHelper()
{
    if (!hasWork()) {
        if (_nextHelperIsStandby) {
            _nextHelper->end();
            _nextHelper.reset();
            _nextHelperIsStandby = false;
            _standbyPid = 0;
        }
        return;
    }
    if (_nextHelper || !_helper || !_inFlight || _inFlight->operation != Operation::Render
        || _inFlight->started.elapsed() < _options.standbyHelperAfterMs
        || _helperServingSince.elapsed() < _options.standbyHelperMinimumAgeMs)
        return;
    qCDebug(lcPdfEngine) << "starting a spare helper beside a render of page" << _inFlight->job->pageIndex << "after"
                         << _inFlight->started.elapsed() << "ms";
    ++_standbyHelperStarts;
    QString error;
    _nextHelper = startHelper(error);
    _nextHelperIsStandby = _nextHelper.has_value();
    _standbyPid = _nextHelper ? _nextHelper->processId() : 0;
}

void PdfEngineCore::helperEnded(Ending ending, Completions& done)
{
    std::optional<InFlight> flight;
    flight.swap(_inFlight);
    if (_helper)
        _helper->end();
    _helper.reset();
    _channel.close();
    _helperPid = 0;
    for (auto& [id, document] : _documents)
        document.openInHelper = false;
    if (ending != Ending::OnPurpose)
        qCWarning(lcPdfEngine) << "the engine's helper ended; a new one takes over";

    // Ended before it served: the request it was sent waits for the next helper, unless helpers
    // keep ending so, when none can be had.
    if (ending == Ending::BeforeServing || (!flight && ending != Ending::OnPurpose)) {
        if (flight && flight->job)
            requeueFirst(std::move(flight->job));
        if (++_deathsAtStart >= kDeathsBeforeUnavailable)
            failEverything(QStringLiteral("the helper program ended %1 times in a row at start").arg(_deathsAtStart),
                           done);
        return;
    }
    if (!flight)
        return;
    if (flight->reopening) {
        Document* document = findDocument(flight->reopening);
        if (document && ending == Ending::WhileServing && ++document->reopenFaults >= kFaultsBeforeGivingUp) {
            document->lost = true;
            qCWarning(lcPdfEngine).noquote() << "opening the document" << document->key << "again ended"
                                             << document->reopenFaults << "helpers; its pages are not drawn again";
        }
        return;
    }
    std::unique_ptr<Job> job = std::move(flight->job);
    if (ending == Ending::OnPurpose) {
        fail(*job, done);
        return;
    }
    ++job->faults;
    bool givenUp = job->faults >= kFaultsBeforeGivingUp;
    if (job->operation == Operation::Render) {
        if (Document* document = findDocument(job->documentId)) {
            if (++document->renderFaults[job->pageIndex] >= kFaultsBeforeGivingUp)
                document->brokenPages.insert(job->pageIndex);
            givenUp = givenUp || document->brokenPages.contains(job->pageIndex);
        }
    }
    if (!givenUp) {
        requeueFirst(std::move(job));
        return;
    }
    qCWarning(lcPdfEngine) << "a request ended the engine's helper" << job->faults << "times; it is given up";
    fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::EngineStopped, 1, {}});
}

// No helper can be had: every request waiting is answered as failed.
void PdfEngineCore::failEverything(const QString& why, Completions& done)
{
    if (_unavailable.isEmpty())
        qCWarning(lcPdfEngine).noquote() << "the PDF engine is unavailable:" << why;
    _unavailable = why;
    for (auto& queue : _queues) {
        for (std::unique_ptr<Job>& job : queue)
            fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::EngineUnavailable, 1, why});
        queue.clear();
    }
}

bool PdfEngineCore::isWanted(const Job& job) const
{
    if (!_documents.count(job.documentId))
        return false;
    // The first draw of page 1 is wanted for the next open until someone asks for it.
    if (job.keptForNextOpen && job.waiters.empty())
        return true;
    return std::any_of(job.waiters.cbegin(), job.waiters.cend(),
                       [](const RenderWaiter& waiter) { return !isCancelled(waiter.cancel); });
}

bool PdfEngineCore::isCancelledOpen(const Job& job)
{
    return job.operation == Operation::Open && job.opened && job.opened->isCanceled();
}

PdfOpenResult PdfEngineCore::resultFor(quint64 id, Document& document)
{
    PdfDocumentRef reference = document.reference.lock();
    if (!reference) {
        // A reference whose last owner went may still have its release queued; the count
        // keeps the document open until every reference made for it is released.
        std::weak_ptr<PdfEngineCore> core = weak_from_this();
        reference = std::make_shared<PdfEngineDocument>(id, document.key, document.pageCount, document.firstPage, [core, id] {
            if (const std::shared_ptr<PdfEngineCore> alive = core.lock())
                alive->release(id);
        });
        document.reference = reference;
        ++document.references;
    }
    PdfOpenResult result;
    result.document = reference;
    result.pageCount = document.pageCount;
    result.firstPage = document.firstPage;
    result.firstPageImage = std::exchange(document.firstPageImage, std::nullopt);
    return result;
}

void PdfEngineCore::fail(Job& job, Completions& done, std::optional<PdfOpenFailure> failure)
{
    switch (job.operation) {
    case Operation::Open: {
        PdfOpenResult failed;
        failed.failure = failure.value_or(PdfOpenFailure{});
        done.push_back(deliver(job.opened, failed));
        break;
    }
    case Operation::Render:
        for (RenderWaiter& waiter : job.waiters)
            done.push_back(deliver(waiter.promise, QImage()));
        break;
    case Operation::PageInfos: done.push_back(deliver(job.infos, QList<PdfPageInfo>())); break;
    case Operation::Text: done.push_back(deliver(job.text, PdfPageText())); break;
    case Operation::PlainTexts: done.push_back(deliver(job.plainTexts, std::exchange(job.plainTextsRead, {}))); break;
    case Operation::Permissions: done.push_back(deliver(job.permissionWord, PdfPermissions::unknown())); break;
    case Operation::Close:
    case Operation::GiveWay: break;
    }
    // What the job held (a document reference among it) goes after the lock, with the completions.
    done.push_back([keep = std::move(job.keepsOpen)] {});
}

void PdfEngineCore::requeueFirst(std::unique_ptr<Job> job)
{
    _queues[size_t(job->priority)].push_front(std::move(job));
}

PdfEngineCore::Document* PdfEngineCore::findDocument(quint64 id)
{
    const auto found = _documents.find(id);
    return found == _documents.end() ? nullptr : &found->second;
}
