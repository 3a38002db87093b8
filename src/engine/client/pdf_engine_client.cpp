#include "engine/client/pdf_engine_client.h"

#include "engine/client/answer_check.h"
#include "engine/client/pdf_helper_limits.h"
#include "engine/protocol/pdf_shared_image.h"
#include "platform/native_path.h"
#include "platform/regular_file.h"

#include <QLoggingCategory>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPdfEngine, "orvalis.pdf.engine", QtInfoMsg)

namespace protocol = pdf_helper_protocol;
using namespace client_job;

namespace {

// Document ids stay unique across engines and helpers.
std::atomic<quint64> nextDocumentId{1};

// How often the request under way is looked at while it may have become unwanted, past its
// deadline or hung, and how often work left waiting without a helper is looked at again.
constexpr int kWatchPeriodMs = 50;

bool isCancelled(const PdfCancelFlag& cancel)
{
    return cancel && cancel->load();
}

helper_supervision::Options supervisionRules(const PdfEngine::Options& options)
{
    helper_supervision::Options rules;
    rules.unwantedRenderGraceMs = options.unwantedRenderGraceMs;
    rules.closedDocumentRenderGraceMs = options.closedDocumentRenderGraceMs;
    rules.unwantedOpenGraceMs = options.unwantedOpenGraceMs;
    rules.requestDeadlineMs = options.requestDeadlineMs;
    rules.standbyHelperAfterMs = options.standbyHelperAfterMs;
    rules.standbyHelperMinimumAgeMs = options.standbyHelperMinimumAgeMs;
    rules.opensBeforeRenewal = options.opensBeforeRenewal;
    rules.renewIdleHelperAboveBytes = options.renewIdleHelperAboveBytes;
    return rules;
}

void runAll(Completions& done)
{
    for (std::function<void()>& completion : done)
        completion();
    done.clear();
}

}  // namespace

PdfEngineClient::PdfEngineClient(PdfEngine::Options options)
    : _options(std::move(options)),
      _rules(supervisionRules(_options))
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

PdfEngineClient::~PdfEngineClient()
{
    stop();
}

// ---- The UI thread's side -------------------------------------------------------------------

void PdfEngineClient::start()
{
    std::lock_guard lock(_inboxMutex);
    if (_inbox.stopping)
        return;
    _inbox.startWanted = true;
    _startThreadIfNeeded();
    _wake();
}

void PdfEngineClient::_startThreadIfNeeded()
{
    if (std::exchange(_threadStarted, true))
        return;
    // The client's thread uses the toolkit's objects (the request encoder writes into one). The
    // toolkit takes the first thread that does as the program's main thread, and the program
    // starts its engine before its application exists: the thread that will run the
    // application makes itself known to the toolkit first.
    QThread::currentThread();
    _thread = std::thread([this] { _run(); });
}

void PdfEngineClient::adoptHelper(PdfHelperProcess helper)
{
    std::lock_guard lock(_inboxMutex);
    if (!_inbox.stopping && !_inbox.adopted)
        _inbox.adopted = std::move(helper);
}

void PdfEngineClient::stop()
{
    {
        std::lock_guard lock(_inboxMutex);
        if (_inbox.stopping)
            return;
        _inbox.stopping = true;
        _wake();
    }
    if (_thread.joinable())
        _thread.join();
    // Promises that go unfinished end their futures cancelled. What the requests held goes
    // outside the lock: a document reference let go releases through the inbox.
    Inbox left;
    {
        std::lock_guard lock(_inboxMutex);
        std::swap(left.jobs, _inbox.jobs);
        left.adopted = std::exchange(_inbox.adopted, std::nullopt);
    }
}

void PdfEngineClient::_wake()
{
    const char byte = 1;
    if (_wakeWrite.isValid()) [[maybe_unused]]
        const ssize_t written = ::write(_wakeWrite.get(), &byte, 1);
}

void PdfEngineClient::_post(JobPtr job)
{
    std::unique_lock lock(_inboxMutex);
    if (_inbox.stopping) {
        lock.unlock();  // the promises end cancelled; the document reference goes after the lock
        job.reset();
        return;
    }
    _inbox.jobs.push_back(std::move(job));
    _startThreadIfNeeded();
    _wake();
}

void PdfEngineClient::_release(quint64 id)
{
    std::lock_guard lock(_inboxMutex);
    _inbox.releases.push_back(id);
    _wake();
}

void PdfEngineClient::_releaseImage(quint64 helper, quint64 block)
{
    std::lock_guard lock(_inboxMutex);
    if (_inbox.stopping)
        return;
    _inbox.releasedImages.emplace_back(helper, block);
    _wake();
}

QFuture<PdfOpenResult> PdfEngineClient::open(const QString& path)
{
    OpenWork work{path, absoluteNativePath(path), startedPromise<PdfOpenResult>()};
    QFuture<PdfOpenResult> future = work.opened->future();
    _post(std::make_unique<Job>(PdfRequestPriority::Visible, nullptr, std::move(work)));
    return future;
}

QFuture<QList<PdfPageInfo>> PdfEngineClient::readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                                           int budgetMs)
{
    PageInfosWork work{qMax(0, firstPageIndex), qMax(0, budgetMs), startedPromise<QList<PdfPageInfo>>()};
    QFuture<QList<PdfPageInfo>> future = work.infos->future();
    if (firstPageIndex >= document->pageCount())
        deliver(work.infos, QList<PdfPageInfo>())();
    else
        _post(std::make_unique<Job>(PdfRequestPriority::PageSizes, document, std::move(work)));
    return future;
}

QFuture<QImage> PdfEngineClient::render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                                        PdfCancelFlag cancel, PdfRequestPriority priority)
{
    auto promise = startedPromise<QImage>();
    QFuture<QImage> future = promise->future();
    if (isCancelled(cancel) || pageIndex < 0 || pageIndex >= document->pageCount() || pageImageSize.isEmpty()) {
        deliver(promise, QImage())();
        return future;
    }
    RenderWork work{pageIndex, pageImageSize, clip, {{std::move(promise), std::move(cancel)}}};
    _post(std::make_unique<Job>(priority, document, std::move(work)));
    return future;
}

QFuture<PdfPageText> PdfEngineClient::readText(const PdfDocumentRef& document, int pageIndex, int budgetMs)
{
    TextWork work{pageIndex, budgetMs < 0 ? -1 : budgetMs, startedPromise<PdfPageText>()};
    QFuture<PdfPageText> future = work.text->future();
    if (pageIndex < 0 || pageIndex >= document->pageCount())
        deliver(work.text, PdfPageText())();
    else
        _post(std::make_unique<Job>(PdfRequestPriority::Text, document, std::move(work)));
    return future;
}

QFuture<QStringList> PdfEngineClient::readPlainTexts(const PdfDocumentRef& document, int firstPageIndex,
                                                     int lastPageIndex, int budgetMs)
{
    PlainTextsWork work{qMax(0, firstPageIndex),
                        qMin(lastPageIndex, document->pageCount() - 1),
                        qMax(0, budgetMs),
                        {},
                        startedPromise<QStringList>()};
    QFuture<QStringList> future = work.texts->future();
    if (work.nextPageIndex > work.lastPageIndex)
        deliver(work.texts, QStringList())();
    else
        _post(std::make_unique<Job>(PdfRequestPriority::Text, document, std::move(work)));
    return future;
}

QFuture<PdfPermissions> PdfEngineClient::permissions(const PdfDocumentRef& document)
{
    PermissionsWork work{startedPromise<PdfPermissions>()};
    QFuture<PdfPermissions> future = work.word->future();
    _post(std::make_unique<Job>(PdfRequestPriority::Text, document, std::move(work)));
    return future;
}

PdfEngineActivity PdfEngineClient::activity() const
{
    PdfEngineActivity activity;
    activity.openDocuments = _openCount.load();
    activity.rendersSent = _rendersSent.load();
    activity.rendersAnswered = _renderCount.load();
    activity.pageInfoBatchesSent = _pageInfoBatchesSent.load();
    activity.textReadsSent = _textReadsSent.load();
    activity.helperStarts = _helperStarts.load();
    activity.standbyHelperStarts = _standbyHelperStarts.load();
    activity.imagesInReusedBlocks = _imagesInReusedBlocks.load();
    activity.imagesReleased = _imagesReleased.load();
    activity.helper = _helperPid.load();
    activity.standbyHelper = _standbyPid.load();
    return activity;
}

// ---- The client's thread --------------------------------------------------------------------

void PdfEngineClient::_run()
{
    for (;;) {
        Completions done;
        if (!_takeInbox())
            break;
        if (_ensureHelper(done)) {
            _answerOpensOfOpenDocuments(done);
            _dispatch(done);
            _sendGiveWayIfUrgentWaits();
            _renewBloatedHelperOnceIdle(done);
        }
        runAll(done);

        // Work left waiting without a helper (the one just started ended as it was sent its
        // request) is looked at again soon: nothing else may wake this thread.
        const int timeoutMs = _hasWork() ? kWatchPeriodMs : -1;
        const int socket = _channel.descriptor();
        pollfd watched[2] = {{_wakeRead.get(), POLLIN, 0}, {socket, POLLIN, 0}};
        const int ready = ::poll(watched, socket >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (watched[0].revents & POLLIN) {
            char drained[64];
            while (::read(_wakeRead.get(), drained, sizeof drained) > 0) {}
        }
        if (socket >= 0 && socket == _channel.descriptor() && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)))
            _readAnswers(done);
        _supervise(done);
        runAll(done);
    }
    _shutDownHere();
}

// Takes what the UI thread handed over; false once the engine stops.
bool PdfEngineClient::_takeInbox()
{
    Inbox taken;
    {
        std::lock_guard lock(_inboxMutex);
        if (_inbox.stopping)
            return false;
        std::swap(taken, _inbox);
    }
    if (taken.adopted && !_helper && !_nextHelper)
        _nextHelper = std::move(taken.adopted);
    _startWanted = _startWanted || taken.startWanted;
    for (quint64 id : taken.releases)
        _takeRelease(id);
    for (const auto& [helper, block] : taken.releasedImages)
        _lentImageBlocks.released(helper, block);
    _imagesReleased += int(taken.releasedImages.size());
    if (!_inFlight)
        _handBackImageBlocks();
    if (!taken.jobs.empty()) {
        // New work tries again to start a helper, and helpers that ended at start count anew.
        _unavailable.clear();
        _startFailures.reset();
    }
    for (JobPtr& job : taken.jobs)
        _take(std::move(job));
    return true;
}

void PdfEngineClient::_take(JobPtr job)
{
    if (isRender(*job) && _joinRender(*job))
        return;
    _queue.push(std::move(job));
}

// A render of exactly the same image already waiting or under way, at least as urgent: the new
// request waits for that one's image.
bool PdfEngineClient::_joinRender(Job& job)
{
    RenderWork& render = std::get<RenderWork>(job.work);
    Job* found = nullptr;
    if (_inFlight && _inFlight->job
        && isSameImage(*_inFlight->job, job.documentId, render.pageIndex, render.pageImageSize, render.clip))
        found = _inFlight->job.get();
    if (!found)
        found = _queue.findRender(job.documentId, render.pageIndex, render.pageImageSize, render.clip, job.priority);
    if (!found)
        return false;
    std::vector<RenderWaiter>& waiters = std::get<RenderWork>(found->work).waiters;
    waiters.insert(waiters.end(), render.waiters.begin(), render.waiters.end());
    return true;
}

void PdfEngineClient::_takeRelease(quint64 id)
{
    bool wasOpenInHelper = false;
    if (!_documents.release(id, wasOpenInHelper))
        return;
    if (wasOpenInHelper && _channel.isOpen())
        _channel.send(protocol::encodeRequest(protocol::Close{id}));
    --_openCount;
}

bool PdfEngineClient::_hasWork() const
{
    return _inFlight || !_queue.isEmpty();
}

// Starts a helper when there is work for one; false when none runs.
bool PdfEngineClient::_ensureHelper(Completions& done)
{
    if (_helper)
        return true;
    if (!_unavailable.isEmpty() || (!_hasWork() && !_startWanted))
        return false;
    QString error;
    std::optional<PdfHelperProcess> started = std::exchange(_nextHelper, std::nullopt);
    _nextHelperIsSpare = false;
    _standbyPid = 0;
    if (!started)
        started = _startHelper(error);
    if (!started) {
        _becomeUnavailable(error, done);
        return false;
    }
    ++_helperStarts;
    _opensInHelper = 0;
    _helperAnswered = false;
    _helperPid = started->processId();
    _helperServingSinceMs = _nowMs();
    _channel = PdfHelperChannel(started->takeSocket());
    _lentImageBlocks.helperChanged();
    _helper = std::move(started);
    _documents.markAllClosedInHelper();
    return true;
}

// Opens of a document that is open already need nothing of the helper: they are answered at
// once, ahead of whatever the helper is doing.
void PdfEngineClient::_answerOpensOfOpenDocuments(Completions& done)
{
    _queue.dropWhere(
        [this](const Job& job) {
            const OpenWork* open = std::get_if<OpenWork>(&job.work);
            const std::optional<quint64> id = open ? _documents.idForKey(open->key) : std::nullopt;
            if (!id)
                return false;
            // A file rewritten or replaced since the document was opened is another document:
            // those who hold the open one keep it, and this open reads the file anew.
            if (FileVersion::ofPath(open->path) != _documents.find(*id)->version) {
                _documents.stopSharing(open->key);
                return false;
            }
            return true;
        },
        [this, &done](JobPtr job) {
            OpenWork& open = std::get<OpenWork>(job->work);
            const quint64 id = *_documents.idForKey(open.key);
            DocumentTable::Document& document = *_documents.find(id);
            done.push_back(deliver(open.opened, _resultFor(id, document)));
        });
}

// Requests nobody waits for any more leave the queue at once, so that nothing waits behind them.
void PdfEngineClient::_dropUnwanted(Completions& done)
{
    _queue.dropWhere(
        [this](const Job& job) {
            if (isOpen(job))
                return isUnwanted(job);
            const DocumentTable::Document* document = _documents.find(job.documentId);
            return !document || document->lost || isUnwanted(job)
                   || (isRender(job) && document->brokenPages.contains(std::get<RenderWork>(job.work).pageIndex));
        },
        [&done](JobPtr job) { fail(*job, done); });
}

void PdfEngineClient::_dispatch(Completions& done)
{
    while (!_inFlight && _helper) {
        JobPtr job = _takeNextJob(done);
        if (!job)
            return;
        if (_isDueForRenewal(*job)) {
            _queue.pushFront(std::move(job));
            _helperEnded(Ending::OnPurpose, done);
            if (!_ensureHelper(done))
                return;
            continue;
        }
        // A document open before the helper was replaced is opened again in the new one first.
        if (!isOpen(*job) && !_documents.find(job->documentId)->openInHelper) {
            const quint64 id = job->documentId;
            _queue.pushFront(std::move(job));
            _sendReopen(id, done);
            continue;
        }
        _send(std::move(job), done);
    }
}

// A helper that has opened its share of files is replaced before it opens another, while it
// serves nothing.
bool PdfEngineClient::_isDueForRenewal(const Job& job) const
{
    return isOpen(job) && helper_supervision::isDueForRenewal(_opensInHelper, _rules);
}

// The next job worth sending; jobs that need no helper any more are finished on the way.
PdfEngineClient::JobPtr PdfEngineClient::_takeNextJob(Completions& done)
{
    _dropUnwanted(done);
    return _queue.takeNext([](const Job&) { return true; }, [&done](JobPtr job) { fail(*job, done); });
}

void PdfEngineClient::_send(JobPtr job, Completions& done)
{
    InFlight flight;
    std::vector<int> descriptors;
    if (OpenWork* open = std::get_if<OpenWork>(&job->work)) {
        // The program opens the file; the helper reads it through the descriptor it is given.
        UniqueFd file = openRegularFile(open->path);
        const std::optional<FileVersion> version = FileVersion::ofDescriptor(file.get());
        if (!version) {
            fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::File, PdfiumError::File, {}});
            return;
        }
        job->documentId = nextDocumentId++;
        flight.sent = requestFor(*job, _nextSerial++);
        protocol::Open& request = std::get<protocol::Open>(flight.sent);
        request.fileSize = version->size;
        request.fileModifiedNs = version->modifiedNs;
        flight.openedFile = std::move(file);
        flight.version = *version;
        descriptors.push_back(flight.openedFile.get());
    } else {
        flight.sent = requestFor(*job, _nextSerial++);
    }
    if (isRender(*job))
        ++_rendersSent;
    else if (std::holds_alternative<PageInfosWork>(job->work))
        ++_pageInfoBatchesSent;
    else if (std::holds_alternative<TextWork>(job->work))
        ++_textReadsSent;
    flight.job = std::move(job);
    _inFlight = std::move(flight);
    _sendInFlight(descriptors, done);
}

void PdfEngineClient::_sendReopen(quint64 id, Completions& done)
{
    const DocumentTable::Document& document = *_documents.find(id);
    InFlight flight;
    flight.sent = protocol::Open{_nextSerial++, id, document.version.size, document.version.modifiedNs, document.key};
    flight.reopening = id;
    _inFlight = std::move(flight);
    _sendInFlight({document.file.get()}, done);
}

void PdfEngineClient::_sendInFlight(const std::vector<int>& descriptors, Completions& done)
{
    if (std::holds_alternative<protocol::Open>(_inFlight->sent))
        ++_opensInHelper;
    _inFlight->startedMs = _nowMs();
    _inFlight->progress = PdfHelperProgressWatch(_inFlight->startedMs, _options.hungHelperAfterMs);
    _idleHelperLookedAt = false;
    _handBackImageBlocks();
    if (!_channel.send(protocol::encodeRequest(_inFlight->sent), descriptors))
        _helperEnded(Ending::BeforeServing, done);
}

// Blocks go back while the helper serves nothing, or just before its next request: a message
// waiting would make a batch under way end early.
void PdfEngineClient::_handBackImageBlocks()
{
    if (!_channel.isOpen() || !_lentImageBlocks.hasHandBacks())
        return;
    for (quint64 block : _lentImageBlocks.takeHandBacks())
        _channel.send(protocol::encodeRequest(protocol::ReleaseImage{block}));
}

// A batch of page sizes or texts ends early when something more urgent waits: an image of a page
// in view for either, page sizes for a page's text.
void PdfEngineClient::_sendGiveWayIfUrgentWaits()
{
    if (!_inFlight || !_inFlight->job || !isBatch(*_inFlight->job) || _inFlight->gaveWay
        || !_queue.hasWaitingBefore(_inFlight->job->priority))
        return;
    _inFlight->gaveWay = true;
    _channel.send(protocol::encodeRequest(protocol::GiveWay{}));
}

void PdfEngineClient::_readAnswers(Completions& done)
{
    for (;;) {
        const PdfHelperChannel::ReadStatus status = _channel.readAvailable();
        while (std::optional<PdfHelperFrame> frame = _channel.takeFrame()) {
            if (!_takeAnswer(std::move(*frame), done)) {
                qCWarning(lcPdfEngine) << "the engine's helper sent an answer that does not fit; it is replaced";
                _helperEnded(Ending::WhileServing, done);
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
            _helperEnded(Ending::WhileServing, done);
            return;
        case PdfHelperChannel::ReadStatus::Closed:
            _helperEnded(_inFlight && !_hasFailedToStart() ? Ending::WhileServing : Ending::BeforeServing, done);
            return;
        }
    }
}

// Takes the answer to the request in flight; false when it is not one (nothing is in flight,
// or it does not fit the request), which counts as a fault of the helper.
bool PdfEngineClient::_takeAnswer(PdfHelperFrame frame, Completions& done)
{
    if (!_inFlight)
        return false;
    std::optional<protocol::Answer> answer = protocol::decodeAnswer(frame.message);
    const quint64 documentId = _inFlight->job ? _inFlight->job->documentId : _inFlight->reopening;
    const DocumentTable::Document* document = _documents.find(documentId);
    if (!answer
        || !answerFits(_inFlight->sent, *answer, int(frame.descriptors.size()), document ? document->pageCount : 0))
        return false;
    // A page image is mapped before anything is taken from the answer: a block that does not
    // hold it, or one the program holds an image in still, is a fault of the helper.
    QImage image;
    const protocol::RenderAnswer* render = std::get_if<protocol::RenderAnswer>(&*answer);
    if (render && render->image) {
        image = _mapImage(frame.descriptors.front(), *render);
        if (image.isNull())
            return false;
    }
    _helperAnswered = true;
    _startFailures.reset();
    if (_inFlight->reopening) {
        _finishReopen(std::get<protocol::OpenAnswer>(*answer));
        _inFlight.reset();
        return true;
    }
    JobPtr job = std::move(_inFlight->job);
    // The job's own results go out after the flight is over, so that what they start may be sent.
    _finish(std::move(job), *answer, std::move(image), done);
    _inFlight.reset();
    return true;
}

// The image's mapping is the program's own: it stays valid after the helper has ended. Once its
// last copy goes, the block is handed back to the helper that lent it, through the inbox, as
// the image may go on any thread.
QImage PdfEngineClient::_mapImage(const UniqueFd& block, const protocol::RenderAnswer& answer)
{
    const bool reused = _lentImageBlocks.wasLentBefore(answer.block);
    if (reused)
        ++_imagesInReusedBlocks;
    qCDebug(lcPdfEngine) << "a page image of" << answer.image->byteCount() << "bytes in"
                         << (answer.block == 0 ? "a block of its own"
                             : reused          ? "a block drawn into before"
                                               : "a new block");
    if (!_lentImageBlocks.lend(answer.block))
        return {};
    std::function<void()> released;
    if (answer.block != 0)
        released = [client = weak_from_this(), helper = _lentImageBlocks.helper(), number = answer.block] {
            if (const auto alive = client.lock())
                alive->_releaseImage(helper, number);
        };
    return mapSharedImage(block, *answer.image, std::move(released));
}

void PdfEngineClient::_finishReopen(const protocol::OpenAnswer& answer)
{
    DocumentTable::Document* document = _documents.find(_inFlight->reopening);
    if (!document)
        return;
    // The same file as before, or it counts as lost rather than show another.
    const bool same = !answer.failure && answer.pageCount == document->pageCount;
    _documents.noteReopened(*document, same);
    if (!same)
        qCWarning(lcPdfEngine).noquote() << "the document" << document->key
                                         << "no longer opens as it did; its pages are not drawn again";
}

void PdfEngineClient::_finish(JobPtr job, protocol::Answer& answer, QImage image, Completions& done)
{
    std::visit(
        [&](auto& work) {
            using W = std::decay_t<decltype(work)>;
            if constexpr (std::is_same_v<W, OpenWork>) {
                _finishOpen(*job, std::get<protocol::OpenAnswer>(answer), done);
            } else if constexpr (std::is_same_v<W, PageInfosWork>) {
                done.push_back(deliver(work.infos, std::get<protocol::PageInfosAnswer>(answer).pageInfos));
            } else if constexpr (std::is_same_v<W, RenderWork>) {
                _finishRender(*job, image, done);
            } else if constexpr (std::is_same_v<W, TextWork>) {
                protocol::TextAnswer& text = std::get<protocol::TextAnswer>(answer);
                // A reading that gave way goes on, ahead of other text work, once the urgent work is done.
                if (text.gaveWay)
                    _queue.pushFront(std::move(job));
                else
                    done.push_back(deliver(work.text, std::move(text.text)));
            } else if constexpr (std::is_same_v<W, PlainTextsWork>) {
                _finishPlainTexts(std::move(job), std::get<protocol::PlainTextsAnswer>(answer), done);
            } else {
                done.push_back(deliver(work.word, std::get<protocol::PermissionsAnswer>(answer).permissions));
            }
        },
        job->work);
    if (job)
        done.push_back([keep = std::move(job->keepsOpen)] {});
}

void PdfEngineClient::_finishOpen(Job& job, const protocol::OpenAnswer& answer, Completions& done)
{
    OpenWork& open = std::get<OpenWork>(job.work);
    if (answer.failure) {
        PdfOpenResult failed;
        failed.failure = answer.failure;
        done.push_back(deliver(open.opened, failed));
        return;
    }
    const quint64 id = job.documentId;
    DocumentTable::Document& document = _documents.add(id, open.key, std::move(_inFlight->openedFile),
                                                       _inFlight->version, answer.pageCount, answer.firstPage);
    ++_openCount;
    done.push_back(deliver(open.opened, _resultFor(id, document)));
}

void PdfEngineClient::_finishRender(Job& job, const QImage& image, Completions& done)
{
    RenderWork& render = std::get<RenderWork>(job.work);
    ++_renderCount;
    for (RenderWaiter& waiter : render.waiters)
        done.push_back(deliver(waiter.promise, image));
}

// A batch holds at least one page and no page past the last one asked for. The rest is asked
// for at once, ahead of other text work but after anything more urgent, so that the helper does
// not wait for the requester between batches.
void PdfEngineClient::_finishPlainTexts(JobPtr job, const protocol::PlainTextsAnswer& answer, Completions& done)
{
    PlainTextsWork& texts = std::get<PlainTextsWork>(job->work);
    texts.read << answer.plainTexts;
    texts.nextPageIndex += int(answer.plainTexts.size());
    job->faults = 0;
    if (texts.nextPageIndex > texts.lastPageIndex)
        done.push_back(deliver(texts.texts, std::exchange(texts.read, {})));
    else
        _queue.pushFront(std::move(job));
}

// ---- Watching the helper --------------------------------------------------------------------

void PdfEngineClient::_supervise(Completions& done)
{
    if (_inFlight) {
        using helper_supervision::Intervention;
        const DocumentTable::Document* document =
            _inFlight->job ? _documents.find(_inFlight->job->documentId) : nullptr;
        const helper_supervision::Waiting waiting{!_queue.isEmpty(),
                                                  document && _queue.hasOpenWaitingFor(document->key)};
        switch (helper_supervision::interventionFor(_served(), waiting, _nowMs(), _rules)) {
        case Intervention::None:
            break;
        case Intervention::GiveWay:
            _inFlight->gaveWay = true;
            _channel.send(protocol::encodeRequest(protocol::GiveWay{}));
            break;
        case Intervention::StopUnwanted:
            _stopInFlight("a request nobody waits for", std::nullopt, done);
            break;
        case Intervention::YieldToOpen:
            _yieldToOpen(done);
            break;
        case Intervention::StopPastDeadline:
            if (_inFlight->reopening) {
                if (DocumentTable::Document* document = _documents.find(_inFlight->reopening)) {
                    document->lost = true;
                    qCWarning(lcPdfEngine).noquote() << "opening the document" << document->key
                                                     << "again ran past its deadline; its pages are not drawn again";
                }
            }
            _stopInFlight("a request past its deadline",
                          PdfOpenFailure{PdfOpenFailure::Kind::EngineTimedOut, PdfiumError::Unknown, {}}, done);
            break;
        }
    }
    _replaceHungHelper(done);
    _keepSpareHelper();
}

helper_supervision::Served PdfEngineClient::_served() const
{
    using Kind = helper_supervision::Served::Kind;
    helper_supervision::Served served;
    served.startedMs = _inFlight->startedMs;
    served.toldToGiveWay = _inFlight->gaveWay;
    const Job* job = _inFlight->job.get();
    if (!job) {
        served.kind = Kind::Reopen;
        return served;
    }
    served.kind = isOpen(*job) ? Kind::Open : isRender(*job) ? Kind::Render : isBatch(*job) ? Kind::Batch : Kind::Other;
    served.wanted = !isUnwanted(*job);
    served.documentOpen = isOpen(*job) || _documents.find(job->documentId) != nullptr;
    if (!served.documentOpen)
        served.wanted = false;
    return served;
}

// A helper that neither runs nor uses processor time while a request waits on it is ended, as
// if it had crashed: the request is asked again of the next one (and given up once it has ended
// two), and the view carries on.
void PdfEngineClient::_replaceHungHelper(Completions& done)
{
    if (!_inFlight || !_helper || !_inFlight->progress.looksHung(readHelperActivity(_helper->processId()), _nowMs()))
        return;
    qCWarning(lcPdfEngine) << "the engine's helper made no progress for" << _options.hungHelperAfterMs
                           << "ms while a request waited; it is replaced";
    _helperEnded(Ending::WhileServing, done);
}

// Looked at once each time the helper has finished its work.
void PdfEngineClient::_renewBloatedHelperOnceIdle(Completions& done)
{
    if (_hasWork() || !_helper || _idleHelperLookedAt)
        return;
    _idleHelperLookedAt = true;
    const std::optional<qint64> held = privateResidentBytes(_helper->processId());
    if (!helper_supervision::isBloatedWhenIdle(held, _rules))
        return;
    qCInfo(lcPdfEngine) << "the engine's helper holds" << (*held >> 20)
                        << "MiB with nothing to do; a new one takes over";
    _helperEnded(Ending::OnPurpose, done);
    _ensureHelper(done);  // ready before the next request comes
}

// Starting a helper takes tens of milliseconds (loading the PDF module, listing the fonts, locking
// itself down). A render that has run long is the one most likely to be stopped, so a spare is
// started beside it and the next request does not wait for a start; with nothing left to do,
// the spare is ended.
void PdfEngineClient::_keepSpareHelper()
{
    if (!_hasWork()) {
        if (_nextHelperIsSpare) {
            _nextHelper->end();
            _nextHelper.reset();
            _nextHelperIsSpare = false;
            _standbyPid = 0;
        }
        return;
    }
    if (_nextHelper || !_helper || !_inFlight || !_inFlight->job
        || !helper_supervision::wantsSpare(_served(), _nowMs(), _helperServingSinceMs, _rules))
        return;
    qCDebug(lcPdfEngine) << "starting a spare helper beside a render after" << _nowMs() - _inFlight->startedMs << "ms";
    ++_standbyHelperStarts;
    QString error;
    _nextHelper = _startHelper(error);
    _nextHelperIsSpare = _nextHelper.has_value();
    _standbyPid = _nextHelper ? _nextHelper->processId() : 0;
}

// A render still wanted gives way to a new version of its file waiting to be opened: the helper
// is ended, and the render asked again after the open, through no fault of its own.
void PdfEngineClient::_yieldToOpen(Completions& done)
{
    qCInfo(lcPdfEngine) << "a render gives way to its file opened anew after" << _nowMs() - _inFlight->startedMs
                        << "ms";
    JobPtr job = std::move(_inFlight->job);
    _inFlight.reset();
    _helperEnded(Ending::OnPurpose, done);
    _queue.push(std::move(job));
}

// Ends the helper for the request it serves, which fails with `failure` (opens) or without a
// result; what waits behind it goes to the next helper.
void PdfEngineClient::_stopInFlight(const char* why, std::optional<PdfOpenFailure> failure, Completions& done)
{
    qCWarning(lcPdfEngine).noquote() << "stopping" << why << "after" << _nowMs() - _inFlight->startedMs << "ms";
    JobPtr job = std::move(_inFlight->job);
    _inFlight.reset();
    _helperEnded(Ending::OnPurpose, done);
    if (job)
        fail(*job, done, std::move(failure));
}

std::optional<PdfHelperProcess> PdfEngineClient::_startHelper(QString& error) const
{
    return PdfHelperProcess::start(_options.helperProgram.isEmpty() ? PdfHelperProcess::executablePath()
                                                                    : _options.helperProgram,
                                   _options.helperEnvironment, error);
}

// A helper that exits as one that cannot start, before it has answered anything (a broken
// installation, a library missing, no lock-down to be had), ended through no fault of the request
// it was sent, which waits for the next helper; three in a row make the engine unavailable. One
// that crashes is taken to have crashed on its request.
bool PdfEngineClient::_hasFailedToStart()
{
    constexpr int kExitWaitMs = 20;
    return !_helperAnswered && _helper && _helper->exitedUnableToStart(kExitWaitMs);
}

void PdfEngineClient::_helperEnded(Ending ending, Completions& done)
{
    std::optional<InFlight> flight;
    flight.swap(_inFlight);
    if (_helper)
        _helper->end();
    _helper.reset();
    _channel.close();
    _lentImageBlocks.helperChanged();
    _helperPid = 0;
    _documents.markAllClosedInHelper();
    if (ending != Ending::OnPurpose)
        qCWarning(lcPdfEngine) << "the engine's helper ended; a new one takes over";

    // Ended before it served: the request it was sent waits for the next helper, unless helpers
    // keep ending so, when none can be had.
    if (ending == Ending::BeforeServing || (!flight && ending != Ending::OnPurpose)) {
        if (flight && flight->job)
            _queue.pushFront(std::move(flight->job));
        if (_startFailures.noteEndedAtStart())
            _becomeUnavailable(
                QStringLiteral("the helper program ended %1 times in a row at start").arg(_startFailures.count()),
                done);
        return;
    }
    if (!flight)
        return;
    if (flight->reopening) {
        DocumentTable::Document* document = _documents.find(flight->reopening);
        if (document && ending == Ending::WhileServing && _documents.noteReopenFault(*document))
            qCWarning(lcPdfEngine).noquote() << "opening the document" << document->key << "again ended"
                                             << document->reopenFaults << "helpers; its pages are not drawn again";
        return;
    }
    if (ending == Ending::OnPurpose) {
        if (flight->job)
            fail(*flight->job, done);
        return;
    }
    _requestEndedHelper(std::move(flight->job), done);
}

// The request served when its helper ended is asked again of the next helper, unless it has
// ended two (a page that did, in that document, is not drawn again).
void PdfEngineClient::_requestEndedHelper(JobPtr job, Completions& done)
{
    bool givenUp = ++job->faults >= DocumentTable::kFaultsBeforeGivingUp;
    if (const RenderWork* render = std::get_if<RenderWork>(&job->work))
        if (DocumentTable::Document* document = _documents.find(job->documentId))
            givenUp = _documents.noteRenderFault(*document, render->pageIndex) || givenUp;
    if (!givenUp) {
        _queue.pushFront(std::move(job));
        return;
    }
    qCWarning(lcPdfEngine) << "a request ended the engine's helper" << job->faults << "times; it is given up";
    fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::EngineStopped, PdfiumError::Unknown, {}});
}

// No helper can be had: every request waiting is answered as failed, but renders, which wait
// for a helper to serve them: the next request tries again to start one, and the pages shown
// meanwhile are drawn once it does.
void PdfEngineClient::_becomeUnavailable(const QString& why, Completions& done)
{
    if (_unavailable.isEmpty())
        qCWarning(lcPdfEngine).noquote() << "the PDF engine is unavailable:" << why;
    _unavailable = why;
    for (JobPtr& job : _queue.takeAll()) {
        if (isRender(*job))
            _queue.push(std::move(job));
        else
            fail(*job, done, PdfOpenFailure{PdfOpenFailure::Kind::EngineUnavailable, PdfiumError::Unknown, why});
    }
}

void PdfEngineClient::_shutDownHere()
{
    // Quitting never waits for a render: the helpers are ended, not asked.
    if (_helper)
        _helper->end();
    if (_nextHelper)
        _nextHelper->end();
    _helper.reset();
    _nextHelper.reset();
    _channel.close();
    _inFlight.reset();
    _queue.takeAll();
    _documents.clear();
    _openCount = 0;
    _helperPid = 0;
    _standbyPid = 0;
}

PdfOpenResult PdfEngineClient::_resultFor(quint64 id, DocumentTable::Document& document)
{
    PdfDocumentRef reference = document.reference.lock();
    if (!reference) {
        // A reference whose last owner went may still have its release queued; the count
        // keeps the document open until every reference made for it is released.
        std::weak_ptr<PdfEngineClient> client = weak_from_this();
        reference =
            std::make_shared<PdfDocumentHandle>(id, document.key, document.pageCount, document.firstPage, [client, id] {
                if (const auto alive = client.lock())
                    alive->_release(id);
            });
        document.reference = reference;
        ++document.references;
    }
    PdfOpenResult result;
    result.document = reference;
    result.pageCount = document.pageCount;
    result.firstPage = document.firstPage;
    return result;
}
