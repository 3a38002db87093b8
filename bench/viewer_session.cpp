/*
 * Drives the viewer through its controller and waits, by running the event loop, until the view or
 * the engine reaches a wanted state. Each open begins with a close, so a document left from an
 * earlier run does not stay beside the new one. The view is looked up afresh at each check, since
 * it may be absent or replaced while the loop runs. An open or close that misses its limit leaves
 * a note for the owner instead of stopping the run.
 */
#include "viewer_session.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "engine/client/pdf_engine.h"
#include "page_sharpness.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>

namespace {
constexpr int kOpenLimitMs = 30000;
constexpr int kCloseLimitMs = 10000;
// Idled after every close, even one that ran into its limit.
constexpr int kAfterCloseMs = 300;
// The engine closes a document on its own thread, which posts nothing to the UI thread.
constexpr int kClosePollMs = 5;
}  // namespace

ViewerSession::ViewerSession(OrvalisViewerApp& viewer, PdfEngine& engine, TaskWait& wait)
    : _viewer(viewer),
      _engine(engine),
      _wait(wait)
{}

PdfDocumentView* ViewerSession::currentView() const
{
    // Null while there is no page, region or view, so callers check the result before use.
    DocumentRegion* region = _viewer.page() ? _viewer.page()->documentRegion() : nullptr;
    return region ? region->view() : nullptr;
}

bool ViewerSession::showFirstPage(const QString& path, bool untilSizesKnown)
{
    closeDocument();
    PdfViewerStateController& controller = _viewer.controller();
    controller.loadPdf(path);
    const auto failed = [this] {
        const PdfDocumentView* view = currentView();
        return view && view->state() == PdfDocumentView::State::Failed;
    };
    // A failed open also ends the wait, so a broken file does not use up the whole limit; failed()
    // is therefore asked again below to tell the two endings apart.
    const bool shown = _wait.until(
        [&] {
            const PdfDocumentView* view = currentView();
            return failed()
                   || (view && controller.pageCount() > 0 && (!untilSizesKnown || view->arePageSizesSettled())
                       && isPageDrawn(0));
        },
        kOpenLimitMs);
    if (!shown || failed()) {
        _notes << QStringLiteral("page 1 of %1 was not drawn within %2 s")
                      .arg(QFileInfo(path).fileName())
                      .arg(kOpenLimitMs / 1000);
        return false;
    }
    return true;
}

bool ViewerSession::isPageDrawn(int pageIndex) const
{
    const PdfDocumentView* view = currentView();
    if (!view || view->state() != PdfDocumentView::State::Open || !view->isLaidOut())
        return false;
    const auto& navigator = view->navigator();
    // A running move counts as not drawn, so a timed jump includes it. The bound is checked before
    // pageRect() is asked: with 10 pages, index 10 stops here. A negative index is not caught.
    if (navigator.isMoveRunning() || pageIndex >= navigator.layout().pageRects().size())
        return false;
    return navigator.layout().pageRect(pageIndex).intersects(navigator.visibleArea()) && isPageSharp(*view, pageIndex);
}

void ViewerSession::closeDocument()
{
    // With nothing open, closePdf() is skipped and the wait ends at once if the engine holds no
    // document, leaving just the idle time.
    PdfViewerStateController& controller = _viewer.controller();
    if (controller.filePath())
        controller.closePdf();
    // The engine closes a document on its own once no view holds it.
    if (!_wait.until([this] { return _engine.activity().openDocuments == 0; }, kCloseLimitMs, kClosePollMs))
        _notes << QStringLiteral("a document was still open in the engine %1 s after it was closed")
                      .arg(kCloseLimitMs / 1000);
    _wait.idle(kAfterCloseMs);
}

void ViewerSession::settle()
{
    constexpr int kQuietMs = 500;
    constexpr int kSettleLimitMs = 20000;
    constexpr int kSettlePollMs = 20;
    QElapsedTimer quiet;
    quiet.start();
    // The condition restarts the clock whenever something is pending: if that was last seen at
    // 1200 ms, the wait ends at the first check from 1700 ms on. Polling is needed because quiet
    // time by itself brings no task. Without a view it ends after the quiet time; reaching the
    // limit leaves no note.
    _wait.until(
        [&] {
            const PdfDocumentView* view = currentView();
            for (int pageIndex = 0; view && pageIndex < view->pageCount(); ++pageIndex) {
                const bool inView =
                    view->navigator().layout().pageRect(pageIndex).intersects(view->navigator().visibleArea());
                // A pending preview counts on any page, missing text only on pages in view.
                if (isPreviewPending(*view, pageIndex) || (inView && !view->pageText(pageIndex)))
                    quiet.restart();
            }
            return quiet.elapsed() >= kQuietMs;
        },
        kSettleLimitMs, kSettlePollMs);
}

void ViewerSession::pressOnView(int key, Qt::KeyboardModifiers modifiers)
{
    PdfDocumentView* view = currentView();
    if (!view)
        return;
    // sendEvent() delivers directly and returns once the event is handled, so events on the stack
    // will do and keyboard focus plays no part.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(view, &release);
}
