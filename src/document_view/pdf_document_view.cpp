#include "document_view/pdf_document_view.h"

#include "document_view/document_view_accessible.h"
#include "document_view/open_failure_text.h"
#include "document_view/page_shadow.h"
#include "document_view/pixel_aligned_image.h"
#include "document_view/text_read_rule.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <utility>

Q_LOGGING_CATEGORY(lcDocumentView, "orvalis.documentview", QtWarningMsg)

namespace {
constexpr int kFrameMs = 16;
}  // namespace

PdfDocumentView::PdfDocumentView(DocumentEngine& engine, Clipboard& clipboard, UrlOpener& urlOpener, QWidget* parent)
    : QWidget(parent),
      _urlOpener(urlOpener),
      _opened(engine, [this] { return _nowMs(); }),
      _scheduler(
          engine, _navigator, [this] { return _renderConditions(); }, [this] { return _nowMs(); }),
      _texts(engine, clipboard)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true);
    // Focus comes with Tab and a click of any button; trackpad scrolling and pinches ask for it.
    setFocusPolicy(Qt::StrongFocus);
    DocumentViewAccessible::registerFactory();  // before the name is published (see there)
    setAccessibleName(QStringLiteral("Documento PDF"));
    _clock.start();
    _frameTimer.setInterval(kFrameMs);
    _frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&_frameTimer, &QTimer::timeout, this, &PdfDocumentView::_onFrame);
    _glideTimer.setInterval(kFrameMs);
    _glideTimer.setTimerType(Qt::PreciseTimer);
    connect(&_glideTimer, &QTimer::timeout, this, &PdfDocumentView::_onGlideFrame);
    connect(&_scheduler, &RenderScheduler::imagesChanged, this, qOverload<>(&QWidget::update));
    connect(&_scheduler, &RenderScheduler::previewArrived, &_opened, &OpenedDocument::notePageImageArrived);
    connect(&_opened, &OpenedDocument::permissionsDue, &_texts, &PageTextStore::requestPermissions);
    connect(&_texts, &PageTextStore::textArrived, this, &PdfDocumentView::_onPageTextArrived);
    connect(&_scheduler, &RenderScheduler::passFinished, this, &PdfDocumentView::_readTextOfPagesInView);
    connect(&_opened, &OpenedDocument::opened, this, &PdfDocumentView::_onOpened);
    connect(&_opened, &OpenedDocument::failed, this, &PdfDocumentView::_onFailed);
    connect(&_opened, &OpenedDocument::openFinished, this, &PdfDocumentView::openFinished);
    connect(&_opened, &OpenedDocument::openStartedOver, this, &PdfDocumentView::_forgetDocument);
    connect(&_opened, &OpenedDocument::reopened, this, &PdfDocumentView::_showNewVersion);
    connect(&_opened, &OpenedDocument::pageSizesRead, this, &PdfDocumentView::_onPageSizesRead);
    _textReadTimer.setSingleShot(true);
    connect(&_textReadTimer, &QTimer::timeout, this, &PdfDocumentView::_readTextOfPagesInView);
}

PdfDocumentView::~PdfDocumentView()
{
    _opened.close();
    emit documentReleased();
}

void PdfDocumentView::setReportCallbacks(std::function<void(qint64, double)> onReady,
                                         std::function<void(qint64)> onPageChanged)
{
    _onReady = std::move(onReady);
    _onPageChanged = std::move(onPageChanged);
}

void PdfDocumentView::setFailureDisplayBuilder(FailureDisplayBuilder builder)
{
    _failureBuilder = std::move(builder);
}

// ---- Loading ------------------------------------------------------------------------

void PdfDocumentView::setDocument(const QString& path, quint64 openGeneration)
{
    if (state() != State::Empty && path == this->path() && openGeneration == _openGeneration)
        return;
    _placeBeforeFailure.reset();
    _forgetDocument();
    _openGeneration = openGeneration;
    _opened.open(path);
}

QString PdfDocumentView::failureText() const
{
    const std::optional<PdfOpenFailure>& failure = _opened.failure();
    return state() == State::Failed && failure ? openFailureText(*failure) : QString();
}

void PdfDocumentView::adoptFirstPageImage(const PdfFirstPageImage& first)
{
    if (state() != State::Open || hasFirstPageImage())
        return;
    _scheduler.adoptFirstPageImage(first);
    _scheduler.holdPasses();
    update();
}

void PdfDocumentView::adoptFirstPageDraw(const PdfPagePart& part, const QFuture<QImage>& image)
{
    if (state() == State::Loading) {
        _firstPageDrawDue = FirstPageDraw{part, image};
        return;
    }
    if (image.isFinished()) {
        if (image.resultCount() > 0 && !image.result().isNull())
            adoptFirstPageImage(PdfFirstPageImage{part, image.result()});
        return;
    }
    if (state() == State::Open && !hasFirstPageImage())
        _scheduler.adoptFirstPageDraw(part, image);
}

bool PdfDocumentView::hasFirstPageImage() const
{
    const PageImages* pageOne = images().find(0);
    return pageOne && !pageOne->partial.isNull();
}

void PdfDocumentView::_forgetDocument()
{
    emit documentReleased();
    _firstPageDrawDue.reset();
    delete _failureWidget;
    _navigator.reset();
    _textReadRest.forget();
    _textReadTimer.stop();
    _scheduler.setDocument(nullptr);
    _frameTimer.stop();
    _stopGlide();
    _readyReportDue = false;
    _reportedPage.reset();
    _pageChangeDue = false;
    _drag = Drag::None;
    _dragLast.reset();
    _texts.setDocument(nullptr);
    _selection = TextSelection();
    _selectionBeforeClick = TextSelection();
    unsetCursor();
    update();
}

// The file opened, or a version of it did while the failure display showed.
void PdfDocumentView::_onOpened(State left)
{
    if (left == State::Failed)
        _forgetDocument();  // the failure display goes; the place stays
    _scheduler.setDocument(_opened.document());
    _texts.setDocument(_opened.document());
    const std::optional<DocumentNavigator> place = std::exchange(_placeBeforeFailure, std::nullopt);
    if (place)
        _navigator = *place;
    emit documentOpened();
    if (place)
        _navigator.setViewSize(size());
    _applyLayout();
    if (std::optional<FirstPageDraw> draw = std::exchange(_firstPageDrawDue, std::nullopt))
        adoptFirstPageDraw(draw->part, draw->image);
    if (place)
        _returnToPlace();
    else
        _tryFirstDisplay();
    update();
}

void PdfDocumentView::_onFailed(State left)
{
    if (left == State::Open) {
        _failAfterChange();
        return;
    }
    if (left == State::Failed)
        _forgetDocument();  // the failure display of the version before goes
    _showFailure(failureText());
}

// Where the reader stood when the last version that opened gave way to the failure display,
// adapted to this version as for a rewrite the view showed at once. The controller heard of no
// pages meanwhile, so the count is reported again, and the page with it.
void PdfDocumentView::_returnToPlace()
{
    qCInfo(lcDocumentView) << "back where the reader stood, on page" << _navigator.currentPage().value_or(1);
    _readyReportDue = true;
    _queueReports();
    _afterTransformChange();
}

// ---- The file changed on disk ------------------------------------------------------------

// The new version takes the old one's place where the view stands; the old images are painted
// until new ones replace them, so the view never goes blank in between.
void PdfDocumentView::_showNewVersion(int oldPageCount)
{
    _scheduler.replaceDocument(_opened.document());
    _texts.setDocument(_opened.document());
    _selection = TextSelection();
    _selectionBeforeClick = TextSelection();
    if (_drag == Drag::Select)
        _drag = Drag::None;
    _applyLayout();
    if (_navigator.isDisplayed() && pageCount() != oldPageCount) {
        _readyReportDue = true;
        _queueReports();
    }
    _afterTransformChange();
}

// What a file that has stayed unopenable shows, as when it was opened first; the controller hears
// of no pages, as for a failed open. Where the reader stood is the document's: a version that
// opens later comes back there.
void PdfDocumentView::_failAfterChange()
{
    DocumentNavigator place = _navigator;
    _forgetDocument();
    _placeBeforeFailure = std::move(place);
    _showFailure(failureText());
    if (_onReady)
        _onReady(0, 1.0);
    if (_onPageChanged && state() == State::Failed)
        _onPageChanged(1);
}

void PdfDocumentView::_showFailure(const QString& text)
{
    if (_failureBuilder) {
        _failureWidget = _failureBuilder(text, this);
    } else {
        auto* display = new FailureDisplay(_urlOpener, this);
        display->setFailure(text);
        _failureWidget = display;
    }
    if (_failureWidget) {
        _failureWidget->setGeometry(rect());
        _failureWidget->show();
    }
}

void PdfDocumentView::_onPageSizesRead()
{
    _applyLayout();
    _afterTransformChange();
}

void PdfDocumentView::_applyLayout()
{
    const DocumentLayout before = _navigator.layout();
    _navigator.setLayout(DocumentLayout(_opened.pageSizes()));
    _scheduler.layoutChanged(before);
}

// The first display fixes the zoom from the view's size. Inside a window that is not shown yet
// the view has no size of its own: the window's layouts give it one when the window is shown.
void PdfDocumentView::_tryFirstDisplay()
{
    if (state() != State::Open || _navigator.isDisplayed())
        return;
    if (!isVisible() && !isWindow())
        return;
    _navigator.setViewSize(size());
    if (!_navigator.showFirstDisplayIfReady(_nowMs()))
        return;
    _readyReportDue = true;
    _queueReports();
    _afterTransformChange();
}

// ---- Moves from outside ------------------------------------------------------------------

bool PdfDocumentView::isLaidOut() const
{
    return state() == State::Open && _navigator.isDisplayed();
}

void PdfDocumentView::showPage(qint64 pageNumber)
{
    _stopGlide();
    // The controller has taken the page as current already: should another move take this one's
    // place, the page the view ends on is reported.
    if (_reportedPage && pageNumber >= 1 && pageNumber <= pageCount())
        _reportedPage = static_cast<int>(pageNumber);
    _navigator.showPage(static_cast<int>(qBound(qint64(-1), pageNumber, qint64(INT_MAX))), kHandleMoveMs, _nowMs());
    _afterTransformChange();
}

double PdfDocumentView::stepZoomIn()
{
    _stopGlide();
    const double zoom = _navigator.stepZoomIn(kHandleMoveMs, _nowMs());
    _afterTransformChange();
    return zoom;
}

double PdfDocumentView::stepZoomOut()
{
    _stopGlide();
    const double zoom = _navigator.stepZoomOut(kHandleMoveMs, _nowMs());
    _afterTransformChange();
    return zoom;
}

void PdfDocumentView::applyZoom(QPointF centre, double factor)
{
    _stopGlide();
    _navigator.applyZoom(centre, factor, kHandleMoveMs, _nowMs());
    _afterTransformChange();
}

// ---- Moves and reports -----------------------------------------------------------------

void PdfDocumentView::_afterTransformChange()
{
    if (_navigator.isMoveRunning() && !_frameTimer.isActive())
        _frameTimer.start();
    if (_navigator.isMoveRunning())
        _giveUpTextReadsLeftBehind();
    if (_navigator.takePageChanged()) {
        _pageChangeDue = true;
        _queueReports();
    } else if (_reportedPage && !_navigator.isMoveRunning() && _navigator.currentPage()
               && _navigator.currentPage() != _reportedPage) {
        _queueReports();  // the view stands on another page than the controller was told of
    }
    update();
    _scheduleRenderPass();
}

// A page's text is read with a box for every character, which may take the engine seconds: a
// read of a page the view moves away from is given up, so that the pages where it comes to
// rest do not wait for it.
void PdfDocumentView::_giveUpTextReadsLeftBehind()
{
    const QRectF resting = _navigator.restingVisibleArea();
    const DocumentLayout& layout = _navigator.layout();
    _texts.giveUpReads([&](int pageIndex) {
        return pageIndex >= layout.pageCount() || !layout.pageRect(pageIndex).intersects(resting);
    });
}

void PdfDocumentView::_onFrame()
{
    _navigator.advance(_nowMs());
    if (!_navigator.isMoveRunning())
        _frameTimer.stop();
    _afterTransformChange();
}

// Reports go out after the event that caused them has been handled, never from inside a
// handle operation; the page-changed report carries the current page when it is sent.
void PdfDocumentView::_queueReports()
{
    if (_reportQueued)
        return;
    _reportQueued = true;
    QMetaObject::invokeMethod(this, &PdfDocumentView::_sendQueuedReports, Qt::QueuedConnection);
}

void PdfDocumentView::_sendQueuedReports()
{
    _reportQueued = false;
    if (state() != State::Open)
        return;
    if (_readyReportDue) {
        _readyReportDue = false;
        // The first ready report stands for the first page; one after the file changed on disk
        // leaves the page the controller has.
        if (!_reportedPage)
            _reportedPage = 1;
        if (_onReady)
            _onReady(pageCount(), _navigator.zoom());
        if (state() != State::Open)
            return;
    }
    // The page may have changed again between the first display and the ready report's turn
    // (an input event queued while the file opened), so what was reported is what counts.
    const bool changed = std::exchange(_pageChangeDue, false);
    const std::optional<int> pageNumber = _navigator.currentPage();
    if (pageNumber && (changed || pageNumber != _reportedPage)) {
        _reportedPage = pageNumber;
        if (_onPageChanged)
            _onPageChanged(*pageNumber);
    }
    QAccessibleEvent shown(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&shown);
}

// ---- Painting --------------------------------------------------------------------------

void PdfDocumentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgba(kBackground));
    if (isLaidOut()) {
        _paintPages(painter);
        // What the first frame shows is painted; the engine's next work can start.
        if (_scheduler.arePassesHeld())
            _scheduler.releasePasses();
    }
    if (showsFocusRing())
        FocusRing::of(_theme).paint(painter, rect());
}

void PdfDocumentView::_paintPages(QPainter& painter) const
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ViewTransform& transform = _navigator.transform();
    const QRectF visible = _navigator.visibleArea();
    const QList<QRectF>& pages = _navigator.layout().pageRects();
    const DocumentLayout::PageSpan span = _navigator.layout().pagesAlongside(visible);
    for (int i = span.first; i < span.end; ++i) {
        if (!pages[i].intersects(visible))
            continue;
        const QRectF onScreen = transform.toScreen(pages[i]);
        paintPageShadow(painter, onScreen);
        const PageImages* images = _scheduler.images().find(i);
        const bool hasPartial = images && !images->partial.isNull();
        const QRectF partialOnScreen =
            hasPartial ? transform.toScreen(images->partialRect.translated(pages[i].topLeft())) : QRectF();
        // A screen image laid on white hides all of the page it covers: the preview under it,
        // scaled down from several times the pixels, is not drawn for nothing.
        const bool partialHidesPreview = hasPartial
                                         && wholePixelsOf(partialOnScreen, images->partial, devicePixelRatioF())
                                                .contains(onScreen.intersected(QRectF(rect())));
        if (images && !images->preview.isNull() && !partialHidesPreview)
            painter.drawImage(onScreen, images->preview);
        else
            painter.fillRect(onScreen, Qt::white);
        if (hasPartial)
            drawImageInto(painter, partialOnScreen, images->partial, devicePixelRatioF());
        _paintSelection(painter, i, onScreen);
    }
}

void PdfDocumentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _tryFirstDisplay();
}

void PdfDocumentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_failureWidget)
        _failureWidget->setGeometry(rect());
    if (state() != State::Open)
        return;
    if (!_navigator.isDisplayed()) {
        _tryFirstDisplay();
        return;
    }
    _navigator.setViewSize(size());
    _afterTransformChange();
}

// ---- Rendering -------------------------------------------------------------------------

RenderConditions PdfDocumentView::_renderConditions() const
{
    return {devicePixelRatioF(), !_navigator.isMoveRunning() && !_glideTimer.isActive()};
}

void PdfDocumentView::_scheduleRenderPass()
{
    _scheduler.schedulePass();
}

void PdfDocumentView::_readTextOfPagesInView()
{
    _readPageTexts(TextReadDemand());
}

void PdfDocumentView::_readPageTexts(TextReadDemand demand)
{
    if (!isLaidOut())
        return;
    const qint64 now = _nowMs();
    const DocumentLayout& layout = _navigator.layout();
    const QRectF visible = _navigator.visibleArea();
    const bool settled = _renderConditions().settled;
    _textReadRest.see(settled ? std::optional(pagesInView(layout, visible)) : std::nullopt, now);
    demand.readable = pagesToReadTextOf(layout, visible, _scheduler.images(), settled);
    demand.restingSinceMs = _textReadRest.sinceMs();
    if (!_selection.isEmpty())
        demand.selectedPages = _selection.pageSpan(pageCount());
    for (int pageIndex : pagesToReadTextNow(demand, now))
        _texts.request(pageIndex);
    // The rest is judged on the clock; the timer only comes back to look.
    if (const std::optional<qint64> due = _textReadRest.dueAtMs(); due && *due > now)
        _textReadTimer.start(int(qMin<qint64>(*due - now, TextReadRest::kRestMs)));
    else
        _textReadTimer.stop();
}
