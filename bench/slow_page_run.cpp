#include "slow_page_run.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "duration_stats.h"
#include "engine/client/pdf_engine.h"
#include "page_sharpness.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QFileInfo>

namespace {
// After page 1 is drawn, before the action: the engine is drawing the slow page by then.
constexpr int kSlowRenderHeadStartMs = 200;
constexpr int kActionLimitMs = 60000;

}  // namespace

double SlowPageComparison::ratio() const
{
    return DurationStats::ratioOf(slowMedianMs(), twinMedianMs());
}

SlowPageRun::SlowPageRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs)
    : _application(application),
      _viewer(viewer),
      _engine(engine),
      _controller(viewer.controller()),
      _runs(runs),
      _session(viewer, engine, _wait)
{
    // From here on delivered() is called, so the destructor has to unregister before this object
    // goes away.
    _application.setObserver(this);
}

SlowPageRun::~SlowPageRun()
{
    _application.setObserver(nullptr);
}

QList<SlowPageComparison> SlowPageRun::measure(const SlowPageDocuments& documents)
{
    // A first open starts the helper and warms it up, so that no measured run pays for that.
    showFirstPage(documents.twin);
    QList<SlowPageComparison> comparisons;
    comparisons << compare(
        QStringLiteral("Jump from page 1 to page %1, until page %1 is drawn").arg(documents.jumpTargetIndex + 1),
        documents, [&](const QString& path) { return jumpAway(path, documents.jumpTargetIndex); });
    comparisons << compare(
        QStringLiteral("Open another file (%1), until its page 1 is drawn").arg(QFileInfo(documents.other).fileName()),
        documents, [&](const QString& path) { return openOther(path, documents.other); });
    closeDocument();
    return comparisons;
}

// Alternates the document with the slow page and its twin, so that both meet the same conditions.
SlowPageComparison SlowPageRun::compare(const QString& name, const SlowPageDocuments& documents, const Action& action)
{
    SlowPageComparison comparison;
    comparison.action = name;
    // The session gathers notes across runs; clearing them here keeps those of an earlier
    // comparison out of this one.
    _session.notes().clear();
    for (int i = 0; i < _runs; ++i) {
        const Outcome slow = action(documents.withSlowPage);
        const Outcome twin = action(documents.twin);
        // Counts attempts. A run that timed out adds no time below, so the lists can be shorter
        // than this number.
        ++comparison.runs;
        if (slow.ms >= 0)
            comparison.slowMs << slow.ms;
        if (twin.ms >= 0)
            comparison.twinMs << twin.ms;
        comparison.slowPagePending += slow.slowPagePending ? 1 : 0;
        comparison.helperEnded += slow.helperEnded ? 1 : 0;
    }
    _session.notes().removeDuplicates();
    comparison.notes = _session.notes();
    return comparison;
}

SlowPageRun::Outcome SlowPageRun::jumpAway(const QString& path, int targetPageIndex)
{
    if (!showFirstPage(path))
        return {};
    return timeUntilDrawn([&] { _controller.goToPage(targetPageIndex + 1); },
                          [&] { return isPageDrawn(targetPageIndex); });
}

SlowPageRun::Outcome SlowPageRun::openOther(const QString& path, const QString& other)
{
    if (!showFirstPage(path))
        return {};
    return timeUntilDrawn([&] { _controller.loadPdf(other); },
                          [&] {
                              const PdfDocumentView* view = currentView();
                              // The path is checked too, because the document being left also has
                              // its page 1 drawn and would end the wait at once.
                              return view && view->path() == other && isPageDrawn(0);
                          });
}

// Lets the slow page's render get under way, then acts and waits for the paint of the view that
// first shows `drawn`.
SlowPageRun::Outcome SlowPageRun::timeUntilDrawn(const std::function<void()>& act, const std::function<bool()>& drawn)
{
    _wait.idle(kSlowRenderHeadStartMs);
    Outcome outcome;
    outcome.slowPagePending = currentView() && isPreviewPending(*currentView(), kSlowPageIndex);
    const int helperStarts = _engine.activity().helperStarts;
    _sightNs = -1;
    _awaitedSight = drawn;
    const qint64 startNs = _application.nowNs();
    act();
    if (_wait.until([this] { return _sightNs >= 0; }, kActionLimitMs))
        outcome.ms = double(_sightNs - startNs) / 1e6;
    else
        _session.notes() << QStringLiteral("the result was not drawn within %1 s").arg(kActionLimitMs / 1000);
    _awaitedSight = nullptr;
    outcome.helperEnded = _engine.activity().helperStarts > helperStarts;
    return outcome;
}

PdfDocumentView* SlowPageRun::currentView() const
{
    return _session.currentView();
}

// Not until every page size is known: the engine reads the sizes after the slow page, which
// would be drawn by then, and the action would no longer meet it being drawn. The pages all have
// the size of page 1, which the view takes for those it does not know yet.
bool SlowPageRun::showFirstPage(const QString& path)
{
    return _session.showFirstPage(path, false);
}

bool SlowPageRun::isPageDrawn(int pageIndex) const
{
    return _session.isPageDrawn(pageIndex);
}

void SlowPageRun::closeDocument()
{
    _session.closeDocument();
}

void SlowPageRun::delivered(const DeliveredEvent& event)
{
    // A paint often arrives nested inside another event, so its end is just stored here and judged
    // once the outermost event is done.
    if (event.type == QEvent::Paint && event.receiver == currentView())
        _viewPaintEndNs = event.endNs;
    if (event.depth != 0)
        return;
    if (_viewPaintEndNs >= 0) {
        // The first paint that satisfies the condition wins; later ones leave the time alone.
        if (_awaitedSight && _sightNs < 0 && _awaitedSight())
            _sightNs = _viewPaintEndNs;
        // Forgotten after one check, so events without a paint of the view do not test the
        // condition again.
        _viewPaintEndNs = -1;
    }
    // Reached for outermost events only, after the sight has been recorded, so a wait that ends
    // here already finds it.
    _wait.afterTask();
}
