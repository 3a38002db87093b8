#include "app/viewer_launch.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

ViewerLaunch::ViewerLaunch(DocumentEngine& engine, PdfViewerStateController& controller)
    : _engine(engine),
      _controller(controller)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ViewerLaunch::~ViewerLaunch()
{
    // The application object may already be gone when the launch is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ViewerLaunch::openStartFile(const std::optional<QString>& commandLineFile,
                                 std::optional<FirstPagePrefetch> openedBefore)
{
    _startFile = commandLineFile;
    // A file-open event the system has sent by now is the file the program was started with.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    _started = true;
    if (!_startFile)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    _earlyOpen = std::make_unique<EarlyOpen>(_engine, _controller, *_startFile,
                                             OrvalisViewerApp::firstDocumentViewSize(_controller.isSidebarVisible()),
                                             screen ? screen->devicePixelRatio() : 1.0, std::move(openedBefore));
    // Before the window is built, so that it is built with the document's view rather than with
    // the empty state that the document would replace at once.
    _controller.loadPdf(*_startFile);
}

void ViewerLaunch::showWindow(OrvalisViewerApp& app, int waitMs)
{
    PdfDocumentView* view = app.page() && app.page()->documentRegion() ? app.page()->documentRegion()->view() : nullptr;
    if (_startFile && view) {
        const QDeadlineTimer deadline(waitMs);
        if (view->state() == PdfDocumentView::State::Loading)
            _runEventLoopUntil(view, &PdfDocumentView::openFinished, deadline);
        _takeFirstPageDraw(*view, deadline);
    }
    app.show();
}

// Page 1's first draw, started at the early open, goes into the first frame when it is done
// within the wait; still under way, it is the view's image of that part when it comes. An early
// open not answered within the wait hands it over once it is.
void ViewerLaunch::_takeFirstPageDraw(PdfDocumentView& view, const QDeadlineTimer& deadline)
{
    if (!_earlyOpen || !_earlyOpen->isHolding() || view.hasFirstPageImage())
        return;
    if (!_earlyOpen->hasOpened()) {
        QFuture<PdfOpenResult>(_earlyOpen->opening())
            .then(this, [this, view = QPointer<PdfDocumentView>(&view)](const PdfOpenResult&) {
                if (view)
                    _takeFirstPageDraw(*view, QDeadlineTimer(0));
            });
        return;
    }
    const std::optional<EarlyOpen::FirstPageDraw> draw = _earlyOpen->firstPageDraw();
    if (!draw)
        return;
    // Adopted before any render pass of the view can ask for that part again.
    view.adoptFirstPageDraw(draw->part, draw->image);
    if (draw->image.isFinished())
        return;
    QFutureWatcher<QImage> watcher;
    watcher.setFuture(draw->image);
    _runEventLoopUntil(&watcher, &QFutureWatcher<QImage>::finished, deadline);
    // Done within the wait: in the first frame.
    if (draw->image.isFinished())
        view.adoptFirstPageDraw(draw->part, draw->image);
}

template <typename Sender, typename Signal>
void ViewerLaunch::_runEventLoopUntil(const Sender* sender, Signal signal, const QDeadlineTimer& deadline)
{
    if (deadline.hasExpired())
        return;
    QEventLoop loop;
    connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(int(deadline.remainingTime()), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// A filter on the application object sees the events of other objects too, hence the test of
// `watched`.
bool ViewerLaunch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FileOpen || watched != QCoreApplication::instance())
        return QObject::eventFilter(watched, event);
    const QString file = static_cast<QFileOpenEvent*>(event)->file();
    if (_started)
        _controller.loadPdf(file);
    else if (!_startFile && !file.isEmpty())
        _startFile = file;
    return true;
}
