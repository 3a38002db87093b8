/*
 * Measures how long a second file takes to show page 1 when the engine is busy with a looping
 * file, compared with an ordinary one. measure alternates the two cases and ends with the looping
 * file on its own. The timing rests on state shared with the event observer: openOther arms
 * _awaitedSight and clears _sightNs, delivered() stamps _sightNs once a paint has made the sight
 * true, and the waiting loop sees the stamp. The object therefore has to be the application's
 * observer for as long as it measures.
 */
#include "looping_open_run.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/pdf_document_view.h"
#include "duration_stats.h"
#include "engine/client/pdf_engine.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

namespace {
constexpr int kOpenLimitMs = 30000;
// The engine ends a helper on its own thread, which posts nothing to the UI thread.
constexpr int kHelperPollMs = 1;

}  // namespace

double LoopingOpenFigures::ratio() const
{
    return DurationStats::ratioOf(afterLoopingMedianMs(), afterOrdinaryMedianMs());
}

LoopingOpenRun::LoopingOpenRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs)
    : _application(application),
      _viewer(viewer),
      _engine(engine),
      _runs(runs),
      _session(viewer, engine, _wait)
{
    // From here on delivered() is called for the application's events; without it _sightNs would
    // never be set and openOther would run into its limit.
    _application.setObserver(this);
}

LoopingOpenRun::~LoopingOpenRun()
{
    // Unregisters before the members go, so that no later event reaches a destroyed object.
    _application.setObserver(nullptr);
}

LoopingOpenFigures LoopingOpenRun::measure(const QString& looping, const QString& ordinary, const QString& other)
{
    LoopingOpenFigures figures;
    figures.other = other;
    _session.notes().clear();
    // A first open starts the helper and warms it up, so that no measured run pays for that.
    _session.showFirstPage(ordinary);
    // Alternating the two cases spreads a slow drift in machine load over both series. A run
    // counts even if an open fails, so the lists may hold fewer values than `runs`.
    for (int i = 0; i < _runs; ++i) {
        const double afterLooping = openAfterLooping(looping, other, figures);
        const double afterOrdinary = openAfterOrdinary(ordinary, other);
        ++figures.runs;
        if (afterLooping >= 0)
            figures.afterLoopingMs << afterLooping;
        if (afterOrdinary >= 0)
            figures.afterOrdinaryMs << afterOrdinary;
    }
    openAlone(looping, figures);
    _session.closeDocument();
    // The same timeout can be noted in several runs; it is reported once.
    _session.notes().removeDuplicates();
    figures.notes = _session.notes();
    return figures;
}

double LoopingOpenRun::openAfterLooping(const QString& looping, const QString& other, LoopingOpenFigures& figures)
{
    _session.closeDocument();
    // Read before the looping file is requested, so that a higher helperStarts later on means a
    // helper was started since then.
    const PdfEngineActivity before = _engine.activity();
    _viewer.controller().loadPdf(looping);
    _wait.idle(kHeadStartMs);
    const PdfDocumentView* view = _session.currentView();
    // Confirms that the engine was still busy when the other file was asked for; a run where the
    // looping file had already failed would not show the case being measured.
    const bool opening = view && view->path() == looping && view->state() == PdfDocumentView::State::Loading;
    figures.stillOpening += opening ? 1 : 0;
    qint64 replacedNs = -1;
    // Runs at every poll and keeps the first moment the count has risen, for example from 3 to 4,
    // measured from the second request. The poll interval limits its precision to about a
    // millisecond.
    const double ms = openOther(other, [&](qint64 startNs) {
        if (replacedNs < 0 && _engine.activity().helperStarts > before.helperStarts)
            replacedNs = _application.nowNs() - startNs;
    });
    const bool ended = _engine.activity().helperStarts > before.helperStarts;
    figures.helperEnded += ended ? 1 : 0;
    if (replacedNs >= 0)
        figures.helperReplacedMs << double(replacedNs) / 1e6;
    return ms;
}

// Waits for the ordinary file's page 1 before going on, so the engine has finished its opening
// work. The −1 on failure keeps the run out of the series.
double LoopingOpenRun::openAfterOrdinary(const QString& ordinary, const QString& other)
{
    if (!_session.showFirstPage(ordinary))
        return -1;
    return openOther(other);
}

// Asks for `other` and waits for the end of the view's paint that first shows its page 1 drawn;
// `meanwhile` is called every millisecond or so with the start.
double LoopingOpenRun::openOther(const QString& other, const std::function<void(qint64 startNs)>& meanwhile)
{
    // Must be cleared before the request, because delivered() stamps only while the value is
    // negative.
    _sightNs = -1;
    // The path is compared so that a paint of the previous document's page 1 does not count.
    _awaitedSight = [&] {
        const PdfDocumentView* view = _session.currentView();
        return view && view->path() == other && _session.isPageDrawn(0);
    };
    const qint64 startNs = _application.nowNs();
    _viewer.controller().loadPdf(other);
    const bool seen = _wait.until(
        [&] {
            if (meanwhile)
                meanwhile(startNs);
            return _sightNs >= 0;
        },
        kOpenLimitMs, kHelperPollMs);
    // Cleared on success and on timeout alike, since the function refers to this call's parameter
    // and must not be called after the return.
    _awaitedSight = nullptr;
    if (!seen) {
        _session.notes()
            << QStringLiteral("page 1 of the other file was not drawn within %1 s").arg(kOpenLimitMs / 1000);
        return -1;
    }
    // The helper may be replaced after the page was drawn too: give it the time it takes.
    if (meanwhile)
        _wait.until(
            [&] {
                meanwhile(startNs);
                // Never satisfied, so the wait lasts its full 100 ms.
                return false;
            },
            100, kHelperPollMs);
    // Based on the stamped end of the paint, so neither the polling delay nor the extra 100 ms
    // enters the figure.
    return double(_sightNs - startNs) / 1e6;
}

void LoopingOpenRun::openAlone(const QString& looping, LoopingOpenFigures& figures)
{
    _session.closeDocument();
    const qint64 startNs = _application.nowNs();
    _viewer.controller().loadPdf(looping);
    // A failure is recognised by the view's state and not by a paint, so this time is taken when a
    // poll notices it.
    const auto failed = [&] {
        const PdfDocumentView* view = _session.currentView();
        return view && view->path() == looping && view->state() == PdfDocumentView::State::Failed;
    };
    if (!_wait.until(failed, kOpenLimitMs, kHelperPollMs)) {
        _session.notes()
            << QStringLiteral("the looping file alone showed no failure within %1 s").arg(kOpenLimitMs / 1000);
        return;
    }
    figures.aloneFailedMs = double(_application.nowNs() - startNs) / 1e6;
    // The view is there, because `failed` has just found it in the failed state.
    figures.aloneFailure = _session.currentView()->failureText();
}

// Remembers when the view's paint ended, and judges the result once the outermost event is done. A
// paint ending at 105 ms inside a task that ends at 107 ms gives a sight at 105 ms.
void LoopingOpenRun::delivered(const DeliveredEvent& event)
{
    if (event.type == QEvent::Paint && event.receiver == _session.currentView())
        _viewPaintEndNs = event.endNs;
    // A nested delivery leaves the enclosing task unfinished, so the check waits for depth 0.
    if (event.depth != 0)
        return;
    if (_viewPaintEndNs >= 0) {
        if (_awaitedSight && _sightNs < 0 && _awaitedSight())
            _sightNs = _viewPaintEndNs;
        // Reset for each task, so that one without a paint of the view does not repeat the check
        // with an old time.
        _viewPaintEndNs = -1;
    }
    _wait.afterTask();
}
