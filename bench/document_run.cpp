/*
 * Drives one document through opening, an optional zoom to 100 % and a scroll, and fills a
 * DocumentFigures on the way. The steps wait by running the event loop; meanwhile the application
 * reports handled events to delivered(), which files their times under the current phase and lets
 * afterViewPaint() and afterTask() record when a milestone is reached. The waits in turn watch
 * those figures leave -1, so the phase, the figures and the view are state that both sides share.
 * A run resets the figures, closes the previous document, opens its own and ends in finishRun().
 */
#include "document_run.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "engine/client/pdf_engine.h"
#include "page_sharpness.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "ui_heartbeat.h"

#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kActualSize = 1.0;
// The engine closes a document on its own thread, which posts nothing to the UI thread.
constexpr int kClosePollMs = 5;

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative above 1 and absolute below it: about 1e-9 against b = 1, about
    // 4e-9 against b = 4.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}
}  // namespace

void LongestTask::offer(const DeliveredEvent& event)
{
    // A tie keeps the earlier task, and a task of zero length never replaces the initial value, so
    // wallNs == 0 goes on meaning that there was none.
    if (event.wallNs <= wallNs)
        return;
    wallNs = event.wallNs;
    cpuNs = event.cpuNs;
    processCpuNs = event.processCpuNs;
    type = event.type;
}

DocumentRun::DocumentRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine,
                         UiHeartbeat& heartbeat, Settings settings)
    : _application(application),
      _viewer(viewer),
      _engine(engine),
      _controller(viewer.controller()),
      _heartbeat(heartbeat),
      _settings(settings),
      _touchpad(QStringLiteral("benchmark touchpad"), 4711, QInputDevice::DeviceType::TouchPad,
                QPointingDevice::PointerType::Finger,
                QInputDevice::Capability::Position | QInputDevice::Capability::Scroll
                    | QInputDevice::Capability::PixelScroll,
                2, 0)
{
    _application.setObserver(this);
}

DocumentRun::~DocumentRun()
{
    // The application was given a pointer to this object, which must not outlive it.
    _application.setObserver(nullptr);
}

// Every run starts from no document and opens its own.
void DocumentRun::startRun(const BenchmarkCase& benchmarkCase)
{
    // The reset comes before closeDocument(), which may add a note that belongs to this run.
    _figures = DocumentFigures();
    _figures.name = benchmarkCase.name;
    _actualSizeStartNs = -1;
    _scrollStartNs = -1;
    closeDocument();
    open(benchmarkCase);
}

DocumentFigures DocumentRun::finishRun()
{
    _phase = Phase::Idle;
    _heartbeat.stop();
    // afterTask() samples the image memory only between tasks, so the view's own peak is merged in
    // as well.
    if (_view)
        _figures.peakImageBytes = std::max(_figures.peakImageBytes, _view->peakImageBytes());
    return _figures;
}

DocumentFigures DocumentRun::run(const BenchmarkCase& benchmarkCase)
{
    startRun(benchmarkCase);
    // The zoom runs while the phase is still Opening, so its tasks and stalls count as opening.
    if (_view && _figures.firstSharpMs >= 0 && benchmarkCase.zoomToActualSize)
        zoomToActualSize();
    // Has to be read before scrollThrough(), which restarts the heartbeat for its own stalls.
    _figures.openingStallMs = _heartbeat.longestStallMs();
    if (_view && _view->isLaidOut()) {
        scrollThrough();
        measureRestingPaint();
    }
    return finishRun();
}

DocumentFigures DocumentRun::runPaced(const BenchmarkCase& benchmarkCase, double screensPerSecond, double seconds)
{
    startRun(benchmarkCase);
    _figures.paceScreensPerSecond = screensPerSecond;
    _figures.openingStallMs = _heartbeat.longestStallMs();
    if (_view && _view->isLaidOut())
        scrollAtPace(screensPerSecond, seconds);
    return finishRun();
}

DocumentFigures DocumentRun::openOnly(const BenchmarkCase& benchmarkCase)
{
    startRun(benchmarkCase);
    return finishRun();
}

void DocumentRun::closeDocument()
{
    // Idle comes first, so that the work of closing is not counted in a phase.
    _phase = Phase::Idle;
    if (_controller.filePath())
        _controller.closePdf();
    // The engine closes the previous document on its worker once no view holds it.
    if (!_wait.until([this] { return _engine.activity().openDocuments == 0; }, 10000, kClosePollMs))
        _figures.notes << QStringLiteral("the previous document was still open in the engine");
    idle(300);
}

void DocumentRun::open(const BenchmarkCase& benchmarkCase)
{
    _phase = Phase::Opening;
    _heartbeat.restart();
    // The clock starts just before loadPdf(), so the time spent inside the call counts too.
    _startNs = _application.nowNs();
    _controller.loadPdf(benchmarkCase.path);
    // The page rebuilds after the command's notification has been handled.
    const auto documentView = [this]() -> PdfDocumentView* {
        DocumentRegion* region = _viewer.page() ? _viewer.page()->documentRegion() : nullptr;
        return region ? region->view() : nullptr;
    };
    waitUntil([&] { return documentView() != nullptr; }, 5000);
    _view = documentView();
    if (!_view) {
        _figures.notes << QStringLiteral("loadPdf did not show a document view");
        return;
    }
    // A failure also ends this wait instead of letting it run to the limit, which is why the state
    // is looked at again before `settled` is used.
    const bool settled = waitUntil(
        [this] {
            return (_view && _view->state() == PdfDocumentView::State::Failed)
                   || (_figures.readyMs >= 0 && _figures.firstSharpMs >= 0 && _figures.allSizesMs >= 0);
        },
        _settings.waitLimitMs);
    if (_view && _view->state() == PdfDocumentView::State::Failed)
        _figures.notes << QStringLiteral("the document could not be opened: %1").arg(_view->failureText());
    else if (!settled)
        _figures.notes << QStringLiteral("page 1 was not sharp or the page sizes were incomplete after %1 s")
                              .arg(_settings.waitLimitMs / 1000);
    if (_view)
        _figures.pageCount = _view->pageCount();
}

void DocumentRun::zoomToActualSize()
{
    // Set before the zoom is reset: afterViewPaint() records actualSizeSharpMs only once this is
    // no longer negative, and measures from it.
    _actualSizeStartNs = _application.nowNs();
    _controller.resetZoom();
    if (!waitUntil([this] { return _figures.actualSizeSharpMs >= 0; }, _settings.waitLimitMs))
        _figures.notes
            << QStringLiteral("the visible part was not sharp at 100 % after %1 s").arg(_settings.waitLimitMs / 1000);
}

// ---- Scrolling -----------------------------------------------------------------------------

bool DocumentRun::reachedBottom() const
{
    // No view counts as the bottom, which ends the scroll loops instead of leaving them waiting
    // for a view that is gone.
    if (!_view)
        return true;
    const auto& navigator = _view->navigator();
    const double documentBottom = navigator.layout().documentSize().height();
    // The tolerance is one screen pixel in document units, so 0.5 units at zoom 2; it leaves room
    // for rounding at the end.
    return navigator.visibleArea().bottom() >= documentBottom - 1.0 / navigator.zoom();
}

void DocumentRun::postScroll(int pixels, Qt::ScrollPhase phase)
{
    if (!_view)
        return;
    const QPointF centre = QRectF(_view->rect()).center();
    // Positive deltas move the content down; scrolling towards the end moves it up.
    const QPoint delta(0, -pixels);
    // postEvent() takes ownership of the event, so it has to be allocated with new. Posting also
    // lets the view handle it from the event loop, where delivered() times it apart from the
    // timer's tick.
    QCoreApplication::postEvent(_view, new QWheelEvent(centre, _view->mapToGlobal(centre), delta, delta, Qt::NoButton,
                                                       Qt::NoModifier, phase, false, Qt::MouseEventNotSynthesized,
                                                       &_touchpad));
}

void DocumentRun::scrollThrough()
{
    const auto& navigator = _view->navigator();
    const double zoom = navigator.zoom();
    // The layout is in document units and the view in pixels, hence the factor: 10000 units at
    // zoom 1.5 in a view 900 px high leave 14100 px to scroll.
    const double distancePx = navigator.layout().documentSize().height() * zoom - navigator.viewSize().height();
    if (distancePx < 1) {
        _figures.notes << QStringLiteral("the document fits the view; nothing to scroll");
        return;
    }
    idle(300);  // let the renders of the opening finish, so that they do not count as scrolling

    // With the default settings 60000 px give 50 px a step over 1200 frames, while 12000 px would
    // give 10 and are raised to 24, so that about 500 steps do.
    _figures.scrollStepPx = std::max(_settings.minimumStepPx, int(std::ceil(distancePx / _settings.scrollFrames)));
    const double startTop = navigator.visibleArea().top();
    const int startPage = navigator.currentPage().value_or(1);
    // Until here tasks count as opening, the pause above included; from here delivered() files
    // them as scrolling.
    _phase = Phase::Scrolling;
    _heartbeat.restart();

    int posted = 0;
    int direction = 1;
    bool stuck = false;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(_settings.frameMs);
    connect(&frames, &QTimer::timeout, this, [&] {
        if (reachedBottom() || stuck)
            return;
        // The gesture's begin goes out in the first tick, ahead of the first update, so that the
        // view gets the phases in order.
        if (posted == 0)
            postScroll(0, Qt::ScrollBegin);
        // Scroll events that do not move the view mean that its input handling changed.
        if (posted == 10 && _view->navigator().visibleArea().top() <= startTop) {
            if (direction < 0) {
                stuck = true;
                return;
            }
            direction = -1;
        }
        postScroll(direction * _figures.scrollStepPx, Qt::ScrollUpdate);
        ++posted;
    });
    const qint64 startNs = _application.nowNs();
    _scrollStartNs = startNs;
    frames.start();
    // Four times the nominal duration plus 20 s: with the defaults 1200 × 16 × 4 + 20000 = 96800
    // ms.
    const int limitMs = _settings.scrollFrames * _settings.frameMs * 4 + 20000;
    const bool arrived = waitUntil([&] { return reachedBottom() || stuck; }, limitMs);
    frames.stop();
    postScroll(0, Qt::ScrollEnd);
    // The duration ends before the pause, but the phase stays Scrolling through it, so that the
    // last frame's tasks and paints still count.
    _figures.scrollSeconds = double(_application.nowNs() - startNs) / 1e9;
    idle(100);  // the last frame
    _figures.scrollStallMs = _heartbeat.longestStallMs();
    _phase = Phase::Idle;

    // A difference of page numbers: from page 1 to page 40 it is 39, and 0 when no current page is
    // known.
    if (_view)
        _figures.scrolledPages = _view->navigator().currentPage().value_or(startPage) - startPage;
    if (stuck)
        _figures.notes << QStringLiteral("trackpad scroll events did not move the view");
    else if (!arrived)
        _figures.notes << QStringLiteral("the scroll did not reach the end within %1 s").arg(limitMs / 1000);
}

// The scroll events follow the clock rather than count timer ticks, so that a late tick does not
// slow the pace down: each one moves the view to where the pace has it by then.
void DocumentRun::scrollAtPace(double screensPerSecond, double seconds)
{
    const double screenPx = _view->navigator().viewSize().height();
    const double pxPerNs = screensPerSecond * screenPx / 1e9;
    const double startTopPx = _view->navigator().visibleArea().top() * _view->navigator().zoom();
    _phase = Phase::Scrolling;
    _heartbeat.restart();

    qint64 postedPx = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(_settings.frameMs);
    const qint64 startNs = _application.nowNs();
    const qint64 endNs = startNs + qint64(seconds * 1e9);
    connect(&frames, &QTimer::timeout, this, [&] {
        if (!_view || reachedBottom())
            return;
        // The target is counted from the start, so rounding errors do not add up. At 1 screen per
        // second in a view 800 px high, 16 ms make 12.8 px and post 13; if the next tick comes
        // only at 48 ms, the target is 38 and one event of 25 px catches up.
        const qint64 targetPx = std::llround(pxPerNs * double(_application.nowNs() - startNs));
        // A pace below one pixel per tick posts nothing until the rounded target has grown by a
        // whole pixel.
        if (targetPx > postedPx)
            postScroll(int(targetPx - postedPx), Qt::ScrollUpdate);
        postedPx = std::max(postedPx, targetPx);
    });
    _scrollStartNs = startNs;
    postScroll(0, Qt::ScrollBegin);
    frames.start();
    // The condition is checked after tasks, and the running timer keeps supplying them; the limit
    // lies 5 s beyond the planned end.
    waitUntil([&] { return !_view || reachedBottom() || _application.nowNs() >= endNs; }, int(seconds * 1000) + 5000);
    frames.stop();
    postScroll(0, Qt::ScrollEnd);
    const double elapsedSeconds = double(_application.nowNs() - startNs) / 1e9;
    _figures.scrollSeconds = elapsedSeconds;
    // The nominal step for one frame, not a measured one.
    _figures.scrollStepPx = int(std::lround(pxPerNs * _settings.frameMs * 1e6));
    idle(100);  // the last frame
    _figures.scrollStallMs = _heartbeat.longestStallMs();
    _phase = Phase::Idle;
    if (!_view)
        return;
    const double movedPx = _view->navigator().visibleArea().top() * _view->navigator().zoom() - startTopPx;
    // The position was read after the pause, once the last events could take effect, while the
    // seconds end with the scroll. 7200 px in a view 800 px high over 10 s give 0.9.
    _figures.achievedScreensPerSecond = movedPx / screenPx / elapsedSeconds;
    _figures.scrolledPages = _view->navigator().currentPage().value_or(1) - 1;
}

// Paints the view again and again where the scroll ended, once its renders are done, so that
// the cost of one paint shows without the worker's rendering or the scroll's other work. The
// CPU time counts every thread, since painting spreads large image draws over helper threads.
void DocumentRun::measureRestingPaint()
{
    constexpr int kRepaints = 20;
    idle(800);
    for (int i = 0; i < kRepaints && _view; ++i) {
        const qint64 startNs = _application.nowNs();
        const qint64 startCpuNs = BenchApplication::processCpuNs();
        // repaint() paints before it returns, so the readings around it enclose the whole paint;
        // update() would only schedule one. The phase is not Scrolling here, so delivered() leaves
        // these paints out of viewPaints.
        _view->repaint();
        _figures.restingPaints.add(_application.nowNs() - startNs);
        _figures.restingPaintsCpu.add(BenchApplication::processCpuNs() - startCpuNs);
    }
}

// ---- Watching the UI thread --------------------------------------------------------------

void DocumentRun::delivered(const DeliveredEvent& event)
{
    // A wait can run while the phase is Idle, as in closeDocument(), and its condition still has
    // to be checked after each task.
    if (_phase == Phase::Idle && !_wait.isWaiting())
        return;
    if (_view && event.receiver == _view && event.type == QEvent::Paint) {
        if (_phase == Phase::Scrolling)
            _figures.viewPaints.add(event.wallNs);
        _viewPaintEndNs = event.endNs;  // looked at once the whole frame is done
    }
    // A frame is a repaint of the window that painted the document view; repaints of the
    // toolbar alone (its page field follows the scroll) do not count.
    if (_phase == Phase::Scrolling && event.receiver == _viewer.window() && event.type == QEvent::UpdateRequest
        && _viewPaintEndNs >= 0)
        _figures.framePaints.add(event.wallNs);
    // A nested event lies within the time of the outer one, so counting it as a task would count
    // that time twice. The view's paint is noted above, before this return, because it can arrive
    // nested in the window's update.
    if (event.depth != 0)
        return;
    if (_phase == Phase::Opening) {
        _figures.openingTasks.add(event.wallNs);
        _figures.openingLongest.offer(event);
    } else if (_phase == Phase::Scrolling) {
        _figures.scrollTasks.add(event.wallNs);
        _figures.scrollLongest.offer(event);
    }
    // Cleared after use, so that a later task without a view paint is not taken for a frame.
    if (_viewPaintEndNs >= 0) {
        afterViewPaint(_viewPaintEndNs);
        _viewPaintEndNs = -1;
    }
    // The figures are brought up to date before the wait checks its condition, since the
    // conditions in open() and zoomToActualSize() read them; the other way round a milestone would
    // be noticed a task late.
    afterTask();
    _wait.afterTask();
}

void DocumentRun::afterViewPaint(qint64 endNs)
{
    if (!_view || !_view->isLaidOut())
        return;
    // Each milestone is taken once, while its figure is still negative, and is timed at the end of
    // the paint rather than of the task.
    if (_figures.firstSharpMs < 0 && _phase == Phase::Opening && isPageSharp(0))
        _figures.firstSharpMs = msSinceStart(endNs);
    // The zoom has to have come to rest at 100 %; a sharp paint on the way there would stop the
    // clock too early.
    if (_actualSizeStartNs >= 0 && _figures.actualSizeSharpMs < 0 && !_view->navigator().isMoveRunning()
        && nearlyEqual(_view->navigator().zoom(), kActualSize) && isPageSharp(0))
        _figures.actualSizeSharpMs = double(endNs - _actualSizeStartNs) / 1e6;
    if (_phase == Phase::Scrolling && showsBlankPage()) {
        ++_figures.framesWithBlankPage;
        // A blank frame 0.8 s into the scroll raises only the first count, one at 1.2 s raises
        // both.
        if (_scrollStartNs >= 0 && endNs - _scrollStartNs > qint64(1e9))
            ++_figures.framesWithBlankPageAfterFirstSecond;
    }
}

void DocumentRun::afterTask()
{
    if (!_view || _phase == Phase::Idle)
        return;
    _figures.peakImageBytes = std::max(_figures.peakImageBytes, _view->images().totalBytes());
    // These moments are looked for only between tasks, so each time is that of the first task end
    // at which the condition holds.
    const qint64 now = _application.nowNs();
    if (_figures.readyMs < 0 && _controller.pageCount() > 0)
        _figures.readyMs = msSinceStart(now);
    if (_figures.allSizesMs < 0 && _view->state() == PdfDocumentView::State::Open && _view->arePageSizesSettled())
        _figures.allSizesMs = msSinceStart(now);
}

bool DocumentRun::isPageSharp(int pageIndex) const
{
    // Without the leading :: the member of the same name would hide the free function. The caller
    // has to have checked that there is a view.
    return ::isPageSharp(*_view, pageIndex);
}

bool DocumentRun::showsBlankPage() const
{
    const auto& navigator = _view->navigator();
    const QRectF visible = navigator.visibleArea();
    const QList<QRectF>& pages = navigator.layout().pageRects();
    // The index into the page rects is also the key to the page's images. One page in view without
    // a preview is enough, whatever other images it has.
    for (int i = 0; i < pages.size(); ++i) {
        if (!pages[i].intersects(visible))
            continue;
        const PageImages* images = _view->images().find(i);
        if (!images || images->preview.isNull())
            return true;
    }
    return false;
}

bool DocumentRun::waitUntil(const std::function<bool()>& done, int limitMs, int pollMs)
{
    return _wait.until(done, limitMs, pollMs);
}

void DocumentRun::idle(int ms)
{
    _wait.idle(ms);
}
