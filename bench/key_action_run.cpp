#include "key_action_run.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/model/page_image_policy.h"
#include "document_view/pdf_document_view.h"
#include "duration_stats.h"
#include "engine/client/pdf_engine.h"
#include "engine/helper/pdf_text_reader.h"
#include "page_sharpness.h"
#include "process_state.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QMap>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <cmath>
#include <optional>
#include <unistd.h>

namespace {
constexpr int kActionLimitMs = 30000;
// Page 1's text is asked for once its preview has arrived; End comes once its reading has run
// this long.
constexpr int kTextReadHeadStartMs = 50;
constexpr int kTextReadLimitMs = 5000;
constexpr int kTextPollMs = 1;
// Before an action whose cost is read: no preview and no text of a page in view waited for during
// this long.
// The engine reads a page's text with boxes for at most this long (its default budget).
constexpr int kTextBoxBudgetMs = 5000;

// The CPU time so far of the program (this process, all threads) and of its helpers.
struct CpuReading {
    double programMs = 0;
    double helpersMs = 0;

    static CpuReading now() { return {double(BenchApplication::processCpuNs()) / 1e6, process_state::childrenCpuMs()}; }
    // Without looking for helpers anew, which reads all of /proc: for a reading in the middle of
    // the key's time, which then counts only the little the reading itself costs.
    static CpuReading now(const QList<pid_t>& helpers)
    {
        CpuReading reading{double(BenchApplication::processCpuNs()) / 1e6,
                           qMax(0.0, process_state::reapedChildrenCpuMs(::getpid()))};
        for (const pid_t helper : helpers)
            reading.helpersMs += qMax(0.0, process_state::threadsCpuMs(helper));
        return reading;
    }
    double totalMs() const { return programMs + helpersMs; }
};

QList<process_state::ThreadTime> programAndHelperThreads()
{
    QList<process_state::ThreadTime> threads = process_state::threadTimes(::getpid());
    for (const pid_t child : process_state::children(::getpid()))
        threads << process_state::threadTimes(child);
    return threads;
}

// The threads that ran between the two readings, summed by process and name: "program:
// Thread (pooled) × 16, 20.1 ms".
QStringList threadShares(const QList<process_state::ThreadTime>& before, const QList<process_state::ThreadTime>& after)
{
    QHash<pid_t, double> cpuBefore;
    for (const process_state::ThreadTime& thread : before)
        cpuBefore.insert(thread.thread, thread.cpuMs);
    struct Share {
        int threads = 0;
        double ms = 0;
    };
    QMap<QString, Share> shares;
    for (const process_state::ThreadTime& thread : after) {
        const double ms = thread.cpuMs - cpuBefore.value(thread.thread, 0);
        if (ms < 0.05)
            continue;
        const QString owner = thread.process == ::getpid() ? QStringLiteral("program") : QStringLiteral("helper");
        Share& share = shares[QStringLiteral("%1: %2").arg(owner, QString::fromUtf8(thread.name))];
        ++share.threads;
        share.ms += ms;
    }
    QStringList lines;
    for (auto share = shares.cbegin(); share != shares.cend(); ++share)
        lines << QStringLiteral("%1 × %2, %3 ms").arg(share.key()).arg(share->threads).arg(share->ms, 0, 'f', 1);
    return lines;
}

// The last page's preview and its text with boxes, with the module alone.
void measureLastPage(const QString& path, double& previewMs, double& textMs, qsizetype& characters)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return;
    const int last = document.pageCount() - 1;
    const QSizeF size = document.pagePointSize(last);
    document.render(last, QSize(64, 64));  // the module's first render loads what any render needs
    previewMs = moduleRenderMs(document, last, (size * previewScale(size)).toSize());
    QElapsedTimer timer;
    timer.start();
    const PdfPageText text = readPdfPageText(document, last, std::nullopt, QDeadlineTimer(kTextBoxBudgetMs));
    textMs = double(timer.nsecsElapsed()) / 1e6;
    characters = text.text.size();
}
}  // namespace

double moduleRenderMs(QPdfDocument& document, int pageIndex, QSize pageImageSize, QRect clip)
{
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QElapsedTimer timer;
    timer.start();
    QImage image;
    if (clip.isEmpty()) {
        image = document.render(pageIndex, pageImageSize, options);
    } else {
        options.setScaledSize(pageImageSize);
        options.setScaledClipRect(clip);
        image = document.render(pageIndex, clip.size(), options);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return image.isNull() ? -1 : ms;
}

double PaperEndFigures::ratio() const
{
    return DurationStats::ratioOf(paperMedianMs(), twinMedianMs());
}

double ActionCostFigures::ratio() const
{
    return DurationStats::ratioOf(untilTextReadCpuMedianMs(), freshModuleMedianMs());
}

double ActionCostFigures::warmRatio() const
{
    return DurationStats::ratioOf(untilTextReadCpuMedianMs(), neededModuleMedianMs());
}

KeyActionRun::KeyActionRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine,
                           RecordingEngine& recorder, int runs)
    : _application(application),
      _engine(engine),
      _recorder(recorder),
      _runs(runs),
      _session(viewer, engine, _wait)
{
    _application.setObserver(this);
}

KeyActionRun::~KeyActionRun()
{
    _application.setObserver(nullptr);
}

// ---- End on a dense paper -----------------------------------------------------------------

PaperEndFigures KeyActionRun::endOnPapers(const QString& paper, const QString& twin)
{
    PaperEndFigures figures;
    _session.notes().clear();
    // A first open starts the helper and warms it up, so that no measured run pays for that.
    _session.showFirstPage(twin);
    for (int i = 0; i < _runs; ++i) {
        bool paperReading = false;
        bool twinReading = false;
        const double paperMs = endOnce(paper, paperReading);
        const double twinMs = endOnce(twin, twinReading);
        ++figures.runs;
        if (paperMs >= 0)
            figures.paperMs << paperMs;
        if (twinMs >= 0)
            figures.twinMs << twinMs;
        figures.paperTextReading += paperReading ? 1 : 0;
        figures.twinTextReading += twinReading ? 1 : 0;
    }
    if (const PdfDocumentView* view = _session.currentView())
        figures.pageCount = view->pageCount();
    _session.closeDocument();
    measureLastPage(paper, figures.paperPreviewMs, figures.paperTextMs, figures.paperCharacters);
    measureLastPage(twin, figures.twinPreviewMs, figures.twinTextMs, figures.twinCharacters);
    _session.notes().removeDuplicates();
    figures.notes = _session.notes();
    return figures;
}

// Page 1 drawn, its text asked for and being read: End comes then, as it does from a reader who
// presses it as soon as the paper shows.
double KeyActionRun::endOnce(const QString& path, bool& textReading)
{
    const int textReadsBefore = _engine.activity().textReadsSent;
    // Not until every page size is known: the engine reads them after page 1's text has started.
    if (!_session.showFirstPage(path, false))
        return -1;
    _wait.until([&] { return _engine.activity().textReadsSent > textReadsBefore; }, kTextReadLimitMs, kTextPollMs);
    _wait.idle(kTextReadHeadStartMs);
    const PdfDocumentView* view = _session.currentView();
    if (!view)
        return -1;
    textReading = _engine.activity().textReadsSent > textReadsBefore && !view->pageText(0);
    const int lastPageIndex = view->pageCount() - 1;
    const qint64 startNs = _application.nowNs();
    _session.pressOnView(Qt::Key_End, Qt::NoModifier);
    qint64 sightNs = -1;
    if (!waitForSight([&] { return _session.isPageDrawn(lastPageIndex); }, sightNs))
        return -1;
    return double(sightNs - startNs) / 1e6;
}

// ---- Processor time per key -----------------------------------------------------------------

QList<ActionCostFigures> KeyActionRun::actionCosts(const QString& path)
{
    struct Key {
        QString action;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const QList<Key> keys = {
        {QStringLiteral("End"), Qt::Key_End, Qt::NoModifier},
        {QStringLiteral("Page Down"), Qt::Key_PageDown, Qt::NoModifier},
        {QStringLiteral("Cmd + plus (zoom step)"), Qt::Key_Equal, Qt::ControlModifier},
    };
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    document.render(0, QSize(64, 64));  // the module's first render loads what any render needs
    QList<ActionCostFigures> all;
    for (const Key& key : keys) {
        ActionCostFigures figures;
        figures.action = key.action;
        _session.notes().clear();
        for (int i = 0; i < _runs; ++i)
            costOnce(path, document, key.key, key.modifiers, figures);
        _session.notes().removeDuplicates();
        figures.notes << _session.notes();
        all << figures;
    }
    _session.closeDocument();
    return all;
}

// From a document opened afresh and settled: the processor time from just before the key until
// kSettleAfterMs after it, when every render and text read it caused is long done.
void KeyActionRun::costOnce(const QString& path, QPdfDocument& document, int key, Qt::KeyboardModifiers modifiers,
                            ActionCostFigures& figures)
{
    if (!_session.showFirstPage(path))
        return;
    _session.settle();
    const PdfEngineActivity before = _engine.activity();
    std::optional<CpuReading> atFirstTextRead;
    const QList<pid_t> helpers = process_state::children(::getpid());
    _recorder.setFirstTextReadHook([&] { atFirstTextRead = CpuReading::now(helpers); });
    _recorder.startRecording();
    // The benchmark times no event while the key's cost is read: the program's threads run the
    // program's work alone.
    _application.setObserver(nullptr);
    const QList<process_state::ThreadTime> threadsBefore = programAndHelperThreads();
    const CpuReading cpuBefore = CpuReading::now();
    _session.pressOnView(key, modifiers);
    _wait.idle(kSettleAfterMs);
    const CpuReading cpuAfter = CpuReading::now();
    figures.threads = threadShares(threadsBefore, programAndHelperThreads());
    _application.setObserver(this);
    const QList<RecordedRender> renders = _recorder.stopRecording();
    _recorder.setFirstTextReadHook(nullptr);
    const QList<int> textReads = _recorder.textReads();
    const PdfEngineActivity after = _engine.activity();
    ++figures.runs;
    figures.cpuMs << cpuAfter.totalMs() - cpuBefore.totalMs();
    figures.programCpuMs << cpuAfter.programMs - cpuBefore.programMs;
    figures.helperCpuMs << cpuAfter.helpersMs - cpuBefore.helpersMs;
    figures.untilTextReadCpuMs << atFirstTextRead.value_or(cpuAfter).totalMs() - cpuBefore.totalMs();
    figures.rendersSent = after.rendersSent - before.rendersSent;
    figures.rendersAnswered = after.rendersAnswered - before.rendersAnswered;
    figures.textReadsSent = after.textReadsSent - before.textReadsSent;
    if (after.helperStarts != before.helperStarts)
        figures.notes << QStringLiteral("a helper was started during the action");
    figures.renders = notesOf(renders, document);

    figures.freshModuleMs << freshModuleMs(path, figures.renders);
    double neededMs = 0;
    double allMs = 0;
    for (const RenderNote& render : figures.renders) {
        if (!render.drawn)
            continue;
        const double ms = moduleRenderMs(document, render.pageIndex, render.pageImageSize, render.clip);
        if (ms < 0)
            continue;
        allMs += ms;
        neededMs += render.inView ? ms : 0;
    }
    figures.neededModuleMs << neededMs;
    figures.allModuleMs << allMs;
    QElapsedTimer textTimer;
    textTimer.start();
    for (const int pageIndex : textReads)
        readPdfPageText(document, pageIndex, std::nullopt, QDeadlineTimer(kTextBoxBudgetMs));
    figures.textMs << double(textTimer.nsecsElapsed()) / 1e6;
}

// The renders of pages in view that were drawn, in the order the view asked for them, by the module
// on a document it has just loaded and drawn page 1 of; −1 when the file does not load.
double KeyActionRun::freshModuleMs(const QString& path, const QList<RenderNote>& renders)
{
    QPdfDocument fresh;
    if (fresh.load(path) != QPdfDocument::Error::None || fresh.pageCount() < 1)
        return -1;
    const QSizeF firstPage = fresh.pagePointSize(0);
    fresh.render(0, (firstPage * previewScale(firstPage)).toSize());
    double total = 0;
    for (const RenderNote& render : renders) {
        if (!render.drawn || !render.inView)
            continue;
        const double ms = moduleRenderMs(fresh, render.pageIndex, render.pageImageSize, render.clip);
        total += ms > 0 ? ms : 0;
    }
    return total;
}

QList<RenderNote> KeyActionRun::notesOf(const QList<RecordedRender>& renders, QPdfDocument& document) const
{
    QList<RenderNote> notes;
    for (const RecordedRender& render : renders) {
        RenderNote note;
        note.pageIndex = render.pageIndex;
        note.pageImageSize = render.pageImageSize;
        note.clip = render.clip;
        const QSizeF pageSize = document.pagePointSize(render.pageIndex);
        note.scale = pageSize.width() > 0 ? render.pageImageSize.width() / pageSize.width() : 0;
        // The image's pixels are whole, so its scale is the preview's to within a pixel.
        note.isPreview = render.isWholePage() && std::abs(note.scale - previewScale(pageSize)) * pageSize.width() < 1;
        note.inView = render.priority == PdfRequestPriority::Visible;
        note.drawn = render.wasDrawn();
        notes << note;
    }
    return notes;
}

// ---- Waiting -----------------------------------------------------------------------------

bool KeyActionRun::waitForSight(const std::function<bool()>& drawn, qint64& sightNs)
{
    _sightNs = -1;
    _awaitedSight = drawn;
    const bool seen = _wait.until([this] { return _sightNs >= 0; }, kActionLimitMs);
    _awaitedSight = nullptr;
    sightNs = _sightNs;
    if (!seen)
        _session.notes() << QStringLiteral("the result was not drawn within %1 s").arg(kActionLimitMs / 1000);
    return seen;
}

void KeyActionRun::delivered(const DeliveredEvent& event)
{
    if (event.type == QEvent::Paint && event.receiver == _session.currentView())
        _viewPaintEndNs = event.endNs;
    if (event.depth != 0)
        return;
    if (_viewPaintEndNs >= 0) {
        if (_awaitedSight && _sightNs < 0 && _awaitedSight())
            _sightNs = _viewPaintEndNs;
        _viewPaintEndNs = -1;
    }
    _wait.afterTask();
}
