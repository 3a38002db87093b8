#pragma once

#include "engine/client/client_job.h"
#include "engine/client/document_table.h"
#include "engine/client/helper_supervision.h"
#include "engine/client/lent_image_blocks.h"
#include "engine/client/pdf_engine.h"
#include "engine/client/pdf_helper_process.h"
#include "engine/client/pdf_helper_progress.h"
#include "engine/client/request_queue.h"
#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The program's side of the engine's helper. Requests are made on the UI thread, which only
// checks them and hands them to the client's own thread through an inbox; that thread owns
// everything else (the requests waiting, the one the helper serves, the documents open, the
// helper itself), talks to the helper, delivers the results and replaces a helper that ends,
// hangs or grows. No lock the UI thread takes is held while a file is opened, a process started
// or ended, or the socket written.
class PdfEngineClient : public std::enable_shared_from_this<PdfEngineClient> {
public:
    explicit PdfEngineClient(PdfEngine::Options options);
    ~PdfEngineClient();

    void start();
    void stop();
    void adoptHelper(PdfHelperProcess helper);

    QFuture<PdfOpenResult> open(const QString& path);
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPageIndex, int budgetMs);
    QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority);
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex, int budgetMs);
    QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPageIndex, int lastPageIndex,
                                        int budgetMs);
    QFuture<PdfPermissions> permissions(const PdfDocumentRef& document);

    PdfEngineActivity activity() const;

private:
    using Job = client_job::Job;
    using JobPtr = std::unique_ptr<Job>;
    using Completions = client_job::Completions;

    // What the UI thread hands the client's thread; the only state both touch.
    struct Inbox {
        std::vector<JobPtr> jobs;
        std::vector<quint64> releases;
        std::vector<std::pair<quint64, quint64>> releasedImages;  // helper and block
        std::optional<PdfHelperProcess> adopted;
        bool startWanted = false;
        bool stopping = false;
    };

    // The request the helper serves now, with what is needed to check its answer.
    struct InFlight {
        JobPtr job;  // null while a document is opened again in a new helper
        pdf_helper_protocol::Request sent;
        quint64 reopening = 0;  // the document opened again, when job is null
        UniqueFd openedFile;    // an open's file until the helper answers
        FileVersion version;    // that file as it was opened
        qint64 startedMs = 0;
        PdfHelperProgressWatch progress;
        bool gaveWay = false;
    };

    // On the UI thread.
    void _post(JobPtr job);
    void _release(quint64 id);
    void _releaseImage(quint64 helper, quint64 block);  // on whichever thread lets an image go
    void _startThreadIfNeeded();                        // with the inbox's mutex held
    void _wake();

    // On the client's thread.
    void _run();
    bool _takeInbox();
    void _take(JobPtr job);
    bool _joinRender(Job& job);
    void _takeRelease(quint64 id);
    bool _hasWork() const;
    qint64 _nowMs() const { return _clock.elapsed(); }

    bool _ensureHelper(Completions& done);
    void _answerOpensOfOpenDocuments(Completions& done);
    void _dropUnwanted(Completions& done);
    void _dispatch(Completions& done);
    bool _isDueForRenewal(const Job& job) const;
    JobPtr _takeNextJob(Completions& done);
    void _send(JobPtr job, Completions& done);
    void _sendReopen(quint64 id, Completions& done);
    void _sendInFlight(const std::vector<int>& descriptors, Completions& done);
    void _sendGiveWayIfUrgentWaits();
    void _handBackImageBlocks();
    QImage _mapImage(const UniqueFd& block, const pdf_helper_protocol::RenderAnswer& answer);
    void _readAnswers(Completions& done);
    bool _takeAnswer(PdfHelperFrame frame, Completions& done);
    void _finishReopen(const pdf_helper_protocol::OpenAnswer& answer);
    void _finish(JobPtr job, pdf_helper_protocol::Answer& answer, QImage image, Completions& done);
    void _finishOpen(Job& job, const pdf_helper_protocol::OpenAnswer& answer, Completions& done);
    void _finishRender(Job& job, const QImage& image, Completions& done);
    void _finishPlainTexts(JobPtr job, const pdf_helper_protocol::PlainTextsAnswer& answer, Completions& done);

    void _supervise(Completions& done);
    helper_supervision::Served _served() const;
    void _replaceHungHelper(Completions& done);
    void _renewBloatedHelperOnceIdle(Completions& done);
    void _keepSpareHelper();
    void _stopInFlight(const char* why, std::optional<PdfOpenFailure> failure, Completions& done);
    void _yieldToOpen(Completions& done);
    std::optional<PdfHelperProcess> _startHelper(QString& error) const;
    // How a helper ended: ended here on purpose, while it served a request (a fault of that
    // request), or before it got to serve one.
    enum class Ending { OnPurpose, WhileServing, BeforeServing };
    void _helperEnded(Ending ending, Completions& done);
    void _requestEndedHelper(JobPtr job, Completions& done);
    void _becomeUnavailable(const QString& why, Completions& done);
    bool _hasFailedToStart();
    void _shutDownHere();

    PdfOpenResult _resultFor(quint64 id, DocumentTable::Document& document);

    const PdfEngine::Options _options;
    const helper_supervision::Options _rules;

    std::mutex _inboxMutex;
    Inbox _inbox;
    bool _threadStarted = false;  // under the inbox's mutex
    UniqueFd _wakeRead;
    UniqueFd _wakeWrite;
    std::thread _thread;

    // The client's thread's own.
    RequestQueue _queue;
    std::optional<InFlight> _inFlight;
    DocumentTable _documents;
    std::optional<PdfHelperProcess> _helper;
    std::optional<PdfHelperProcess> _nextHelper;  // started beforehand, takes over first
    bool _nextHelperIsSpare = false;              // started beside a long render
    qint64 _helperServingSinceMs = 0;
    QElapsedTimer _clock;
    PdfHelperChannel _channel;
    LentImageBlocks _lentImageBlocks;
    quint64 _nextSerial = 1;
    helper_supervision::StartFailures _startFailures;
    int _opensInHelper = 0;            // files the running helper has opened, reopens included
    bool _idleHelperLookedAt = false;  // its memory, since it last served a request
    bool _helperAnswered = false;      // the running helper has answered a request
    QString _unavailable;              // why no helper can be started, until new work is asked for
    bool _startWanted = false;

    std::atomic<int> _openCount{0};
    std::atomic<int> _renderCount{0};
    std::atomic<int> _helperStarts{0};
    std::atomic<int> _rendersSent{0};
    std::atomic<int> _pageInfoBatchesSent{0};
    std::atomic<int> _textReadsSent{0};
    std::atomic<int> _standbyHelperStarts{0};
    std::atomic<int> _imagesInReusedBlocks{0};
    std::atomic<int> _imagesReleased{0};
    std::atomic<pid_t> _helperPid{0};
    std::atomic<pid_t> _standbyPid{0};
};
