#pragma once

#include "engine/client/pdf_engine.h"
#include "platform/regular_file.h"
#include "engine/protocol/pdf_helper_channel.h"
#include "engine/client/pdf_helper_process.h"
#include "engine/client/pdf_helper_progress.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "platform/file_version.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// The program's side of the engine's helper: the requests waiting, the one the helper is
// serving, the documents open, and the helper itself. Requests are queued from any thread; one
// thread of its own talks to the helper, delivers the results and replaces a helper that ended.
class PdfEngineCore : public std::enable_shared_from_this<PdfEngineCore> {
public:
    explicit PdfEngineCore(PdfEngine::Options options);
    ~PdfEngineCore();

    void start();
    void stop();
    void adoptHelper(PdfHelperProcess helper);

    QFuture<PdfOpenResult> open(const QString& path, PdfFirstPagePlanner firstPage);
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPage, int budgetMs);
    QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority);
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex, int budgetMs);
    QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPage, int lastPage, int budgetMs);
    QFuture<PdfPermissions> permissions(const PdfDocumentRef& document);

    PdfEngineActivity activity() const;

private:
    using Operation = pdf_helper_protocol::Operation;
    using Answer = pdf_helper_protocol::Answer;
    using Completions = std::vector<std::function<void()>>;

    struct RenderWaiter {
        std::shared_ptr<QPromise<QImage>> promise;
        PdfCancelFlag cancel;
    };

    struct Job {
        Operation operation = Operation::GiveWay;
        PdfRequestPriority priority = PdfRequestPriority::Visible;
        quint64 documentId = 0;
        PdfDocumentRef keepsOpen;  // the caller's reference, so the document stays open meanwhile
        int pageIndex = 0;
        int lastPage = 0;  // PlainTexts
        int budgetMs = 0;
        QSize pageImageSize;
        QRect clip;
        // Open
        QString path;
        QString key;
        PdfFirstPagePlanner planner;
        std::shared_ptr<QPromise<PdfOpenResult>> opened;
        // Render: everyone waiting for this image; the first draw of page 1 is also kept for
        // the next open of its document.
        std::vector<RenderWaiter> waiters;
        bool keptForNextOpen = false;
        std::optional<PdfPagePart> firstPagePart;
        std::shared_ptr<QPromise<QList<PdfPageInfo>>> infos;
        std::shared_ptr<QPromise<PdfPageText>> text;
        std::shared_ptr<QPromise<QStringList>> plainTexts;
        QStringList plainTextsRead;  // the pages answered so far, from the first asked for
        std::shared_ptr<QPromise<PdfPermissions>> permissionWord;
        int faults = 0;  // how many helpers ended while serving it
    };

    // The job the helper serves now, with what is needed to check its answer.
    struct InFlight {
        std::unique_ptr<Job> job;  // null while a document is opened again in a new helper
        quint64 serial = 0;
        Operation operation = Operation::GiveWay;
        quint64 reopening = 0;  // the document opened again, when job is null
        UniqueFd openedFile;    // an open's file until the helper answers
        FileVersion version;    // that file as it was opened
        QElapsedTimer started;
        PdfHelperProgressWatch progress;
        bool gaveWay = false;
    };

    struct Document {
        QString key;
        UniqueFd file;
        FileVersion version;  // the file as it was opened; another one at its path is not shared
        int pageCount = 0;
        PdfPageInfo firstPage;
        int references = 0;  // references made for it and not yet released
        std::weak_ptr<PdfEngineDocument> reference;
        std::optional<PdfFirstPageImage> firstPageImage;
        bool firstDrawPlanned = false;
        bool openInHelper = false;
        bool lost = false;  // could not be opened again in a new helper
        int reopenFaults = 0;
        QHash<int, int> renderFaults;
        QSet<int> brokenPages;
    };

    // Queueing, from any thread.
    void post(std::unique_ptr<Job> job);
    std::optional<QImage> takeFirstDraw(const Job& job);
    std::shared_ptr<QPromise<QImage>> joinRender(const Job& job, const PdfCancelFlag& cancel);
    void wake();
    void startThreadIfNeeded();  // with _mutex held
    void release(quint64 id);

    // On the engine's thread, with the mutex held unless said otherwise.
    void run();
    void takeReleases();
    bool hasWork() const;
    bool ensureHelper(Completions& done);
    bool isDueForRenewal(const Job& job) const;
    void answerOpensOfOpenDocuments(Completions& done);
    void dispatch(Completions& done);
    std::unique_ptr<Job> takeNextJob(Completions& done);
    void send(std::unique_ptr<Job> job, Completions& done);
    void sendReopen(quint64 id, Completions& done);
    void sendGiveWayIfUrgentWaits();
    void readAnswers(Completions& done);
    bool takeAnswer(PdfHelperFrame frame, Completions& done);
    void finishOpen(const Answer& answer, Completions& done);
    void planFirstDraw(quint64 id, Document& document, const PdfFirstPagePlanner& planner);
    bool finishRender(const Answer& answer, std::vector<UniqueFd>& descriptors, Completions& done);
    bool finishPlainTexts(const Answer& answer, Completions& done);
    void stopUnwantedRender(Completions& done);
    void stopUnwantedOpen(Completions& done);
    void stopPastDeadline(Completions& done);
    void replaceHungHelper(Completions& done);
    void renewBloatedHelperOnceIdle(Completions& done);
    PdfHelperProgressWatch progressWatch() const;
    void stopInFlight(const char* why, std::optional<PdfOpenFailure> failure, Completions& done);
    void keepStandbyHelper();
    std::optional<PdfHelperProcess> startHelper(QString& error) const;
    // How a helper ended: ended here because its render was unwanted, while it served a
    // request (a fault of that request), or before it got to serve one.
    enum class Ending { OnPurpose, WhileServing, BeforeServing };
    void helperEnded(Ending ending, Completions& done);
    void failEverything(const QString& why, Completions& done);
    bool hasFailedToStart();

    bool isWanted(const Job& job) const;
    static bool isCancelledOpen(const Job& job);
    PdfOpenResult resultFor(quint64 id, Document& document);
    void fail(Job& job, Completions& done, std::optional<PdfOpenFailure> failure = std::nullopt);
    void requeueFirst(std::unique_ptr<Job> job);
    Document* findDocument(quint64 id);

    PdfEngine::Options _options;
    mutable std::mutex _mutex;
    std::array<std::deque<std::unique_ptr<Job>>, kPdfRequestPriorityCount> _queues;
    std::optional<InFlight> _inFlight;
    std::unordered_map<quint64, Document> _documents;
    QHash<QString, quint64> _idByKey;
    std::optional<PdfHelperProcess> _helper;
    std::optional<PdfHelperProcess> _nextHelper;  // started beforehand, takes over first
    bool _nextHelperIsStandby = false;            // started beside a long render
    QElapsedTimer _helperServingSince;
    QElapsedTimer _clock;  // the engine thread's time, for the progress watch
    PdfHelperChannel _channel;
    quint64 _nextSerial = 1;
    int _deathsAtStart = 0;
    int _opensInHelper = 0;  // files the running helper has opened, reopens included
    bool _idleHelperLookedAt = false;  // its memory, since it last served a request
    bool _helperAnswered = false;      // the running helper has answered a request
    QString _unavailable;  // why no helper can be started, until new work is asked for
    bool _startWanted = false;
    bool _stopping = false;
    std::thread _thread;

    std::mutex _releaseMutex;
    std::vector<quint64> _released;

    UniqueFd _wakeRead;
    UniqueFd _wakeWrite;

    std::atomic<int> _openCount{0};
    std::atomic<int> _renderCount{0};
    std::atomic<int> _helperStarts{0};
    std::atomic<int> _rendersSent{0};
    std::atomic<int> _pageInfoBatchesSent{0};
    std::atomic<int> _textReadsSent{0};
    std::atomic<int> _standbyHelperStarts{0};
    std::atomic<pid_t> _helperPid{0};
    std::atomic<pid_t> _standbyPid{0};
};
