#include "document_view/pdf_document_view.h"

#include "document_view/document_view_accessible.h"
#include "document_view/model/image_budget.h"
#include "document_view/model/page_image_policy.h"
#include "document_view/page_shadow.h"
#include "platform/when_finished.h"

#include <QAccessible>
#include <QLoggingCategory>
#include <QPainter>
#include <utility>

Q_LOGGING_CATEGORY(lcDocumentView, "orvalis.documentview", QtWarningMsg)

namespace {
constexpr int kFrameMs = 16;
}  // namespace

PdfDocumentView::PdfDocumentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true);
    // Focus comes with a click of any button; trackpad scrolling and pinches ask for it.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Documento PDF"));
    DocumentViewAccessible::registerFactory();
    _clock.start();
    _frameTimer.setInterval(kFrameMs);
    _frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&_frameTimer, &QTimer::timeout, this, &PdfDocumentView::onFrame);
    _glideTimer.setInterval(kFrameMs);
    _glideTimer.setTimerType(Qt::PreciseTimer);
    connect(&_glideTimer, &QTimer::timeout, this, &PdfDocumentView::onGlideFrame);
    _previewTimer.setSingleShot(true);
    connect(&_previewTimer, &QTimer::timeout, this, [this] { updateRenderRequests(true); });
    _renderPassTimer.setSingleShot(true);
    _renderPassTimer.setInterval(0);
    connect(&_renderPassTimer, &QTimer::timeout, this, [this] { updateRenderRequests(false); });
}

PdfDocumentView::~PdfDocumentView()
{
    emit documentReleased();
    _images.clear();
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
    if (_state != State::Empty && path == _path && openGeneration == _generation)
        return;
    forgetDocument();
    _path = path;
    _generation = openGeneration;
    _state = State::Loading;
    const quint64 token = ++_loadToken;
    qCInfo(lcDocumentView) << "opening" << path;
    whenFinished(PdfEngine::instance().open(path), this, [this, token](const PdfOpenResult& result) {
        if (isCurrentLoad(token))
            onOpened(result);
    });
    update();
}

void PdfDocumentView::forgetDocument()
{
    emit documentReleased();
    ++_loadToken;
    _state = State::Empty;
    _document.reset();
    _pageSizes.clear();
    _nextUnknownPage = 0;
    _failureText.clear();
    delete _failureWidget;
    _navigator.reset();
    _images.clear();
    _previewQueue.clear();
    _previewInFlight = false;
    _previewDueAtMs.clear();
    _frameTimer.stop();
    stopGlide();
    _readyReportDue = false;
    _reportedPage.reset();
    _pageChangeDue = false;
    _drag = Drag::None;
    _dragLast.reset();
    _pageTexts.clear();
    _pageTextsRequested.clear();
    _permissionWord.reset();
    _permissionRequested = false;
    _selection = TextSelection();
    _selectionBeforeClick = TextSelection();
    _pendingCopy.reset();
    unsetCursor();
    update();
}

void PdfDocumentView::onOpened(const PdfOpenResult& result)
{
    if (!result.document) {
        showFailure(result.failureText);
        return;
    }
    qCInfo(lcDocumentView) << "opened" << _path << "with" << result.pageCount << "pages";
    _document = result.document;
    _state = State::Open;
    const PageSizeEntry first{result.firstPage.size, result.firstPage.known};
    _pageSizes = QList<PageSizeEntry>(result.pageCount, PageSizeEntry{first.size, false});
    if (!_pageSizes.isEmpty())
        _pageSizes[0] = first;
    _nextUnknownPage = result.pageCount > 0 ? 1 : 0;
    emit documentOpened();
    applyLayout();
    tryFirstDisplay();
    if (_nextUnknownPage < result.pageCount) {
        const quint64 token = _loadToken;
        QTimer::singleShot(kPageInfoDelayMs, this, [this, token] {
            if (isCurrentLoad(token))
                readNextPageInfos();
        });
    }
    update();
}

void PdfDocumentView::showFailure(const QString& text)
{
    qCInfo(lcDocumentView) << "could not open" << _path << ":" << text;
    _state = State::Failed;
    _failureText = text;
    if (_failureBuilder) {
        _failureWidget = _failureBuilder(text, this);
    } else {
        auto* display = new FailureDisplay(this);
        display->setFailure(text);
        _failureWidget = display;
    }
    if (_failureWidget) {
        _failureWidget->setGeometry(rect());
        _failureWidget->show();
    }
}

void PdfDocumentView::readNextPageInfos()
{
    if (!_document || _nextUnknownPage >= _pageSizes.size())
        return;
    const quint64 token = _loadToken;
    const int firstPage = _nextUnknownPage;
    whenFinished(PdfEngine::instance().readPageInfos(_document, firstPage, kPageInfoBatchMs), this,
                 [this, token, firstPage](const QList<PdfPageInfo>& infos) {
            if (isCurrentLoad(token))
                onPageInfos(firstPage, infos);
        });
}

void PdfDocumentView::onPageInfos(int firstPage, const QList<PdfPageInfo>& infos)
{
    if (infos.isEmpty()) {
        _nextUnknownPage = _pageSizes.size();  // nothing more will come
        return;
    }
    for (qsizetype i = 0; i < infos.size() && firstPage + i < _pageSizes.size(); ++i) {
        PageSizeEntry& entry = _pageSizes[firstPage + i];
        if (entry.size != infos[i].size)
            _images.markStale(firstPage + static_cast<int>(i));
        entry = PageSizeEntry{infos[i].size, true};
    }
    _nextUnknownPage = firstPage + static_cast<int>(infos.size());
    qCInfo(lcDocumentView) << "page sizes known up to" << _nextUnknownPage << "of" << _pageSizes.size();
    applyLayout();
    afterTransformChange();
    readNextPageInfos();
}

void PdfDocumentView::applyLayout()
{
    const bool wasDisplayed = _navigator.isDisplayed();
    const DocumentLayout before = _navigator.layout();
    _navigator.setLayout(DocumentLayout(_pageSizes));
    if (!wasDisplayed)
        return;
    // A sharp image is placed by its page's rectangle; only pages that moved or changed
    // size lose theirs, so the page in view stays sharp while other pages' sizes arrive.
    const DocumentLayout& after = _navigator.layout();
    for (int i : _images.pageIndices()) {
        if (before.pageRect(i) != after.pageRect(i))
            _images.releasePartial(i);
    }
}

void PdfDocumentView::tryFirstDisplay()
{
    if (_state != State::Open || _navigator.isDisplayed())
        return;
    _navigator.setViewSize(size());
    if (!_navigator.showFirstDisplayIfReady(nowMs()))
        return;
    _readyReportDue = true;
    queueReports();
    afterTransformChange();
}

// ---- Moves from outside ------------------------------------------------------------------

bool PdfDocumentView::isLaidOut() const
{
    return _state == State::Open && _navigator.isDisplayed();
}

void PdfDocumentView::showPage(qint64 page)
{
    stopGlide();
    _navigator.showPage(static_cast<int>(qBound(qint64(-1), page, qint64(INT_MAX))), kHandleMoveMs, nowMs());
    afterTransformChange();
}

double PdfDocumentView::stepZoomIn()
{
    stopGlide();
    const double zoom = _navigator.stepZoomIn(kHandleMoveMs, nowMs());
    afterTransformChange();
    return zoom;
}

double PdfDocumentView::stepZoomOut()
{
    stopGlide();
    const double zoom = _navigator.stepZoomOut(kHandleMoveMs, nowMs());
    afterTransformChange();
    return zoom;
}

void PdfDocumentView::applyZoom(QPointF centre, double factor)
{
    stopGlide();
    _navigator.applyZoom(centre, factor, kHandleMoveMs, nowMs());
    afterTransformChange();
}

// ---- Moves and reports -----------------------------------------------------------------

void PdfDocumentView::afterTransformChange()
{
    if (_navigator.isMoveRunning() && !_frameTimer.isActive())
        _frameTimer.start();
    if (_navigator.takePageChanged()) {
        _pageChangeDue = true;
        queueReports();
    }
    update();
    scheduleRenderPass();
}

void PdfDocumentView::onFrame()
{
    _navigator.advance(nowMs());
    if (!_navigator.isMoveRunning())
        _frameTimer.stop();
    afterTransformChange();
}

// Reports go out after the event that caused them has been handled, never from inside a
// handle operation; the page-changed report carries the current page when it is sent.
void PdfDocumentView::queueReports()
{
    if (_reportQueued)
        return;
    _reportQueued = true;
    QMetaObject::invokeMethod(this, &PdfDocumentView::sendPageChangedReport, Qt::QueuedConnection);
}

void PdfDocumentView::sendPageChangedReport()
{
    _reportQueued = false;
    if (_state != State::Open)
        return;
    if (_readyReportDue) {
        _readyReportDue = false;
        _reportedPage = 1;  // the ready report stands for the first page
        if (_onReady)
            _onReady(pageCount(), _navigator.zoom());
        if (_state != State::Open)
            return;
    }
    // The page may have changed again between the first display and the ready report's turn
    // (an input event queued while the file opened), so what was reported is what counts.
    const bool changed = std::exchange(_pageChangeDue, false);
    const std::optional<int> page = _navigator.currentPage();
    if (page && (changed || page != _reportedPage)) {
        _reportedPage = page;
        if (_onPageChanged)
            _onPageChanged(*page);
    }
    QAccessibleEvent shown(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&shown);
}

// ---- Painting --------------------------------------------------------------------------

void PdfDocumentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgba(kBackground));
    if (!isLaidOut())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ViewTransform& transform = _navigator.transform();
    const QRectF visible = _navigator.visibleArea();
    const QList<QRectF>& pages = _navigator.layout().pageRects();
    for (int i = 0; i < pages.size(); ++i) {
        if (!pages[i].intersects(visible))
            continue;
        const QRectF onScreen = transform.toScreen(pages[i]);
        paintPageShadow(painter, onScreen);
        const PageImages* images = _images.find(i);
        if (images && !images->preview.isNull())
            painter.drawImage(onScreen, images->preview);
        else
            painter.fillRect(onScreen, Qt::white);
        if (images && !images->partial.isNull())
            painter.drawImage(transform.toScreen(images->partialRect), images->partial);
        paintSelection(painter, i, onScreen);
    }
}

void PdfDocumentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_failureWidget)
        _failureWidget->setGeometry(rect());
    if (_state != State::Open)
        return;
    if (!_navigator.isDisplayed()) {
        tryFirstDisplay();
        return;
    }
    _navigator.setViewSize(size());
    afterTransformChange();
}

// ---- Rendering -------------------------------------------------------------------------

void PdfDocumentView::scheduleRenderPass()
{
    if (!_renderPassTimer.isActive())
        _renderPassTimer.start();
}

void PdfDocumentView::updateRenderRequests(bool previewWaitOver)
{
    if (!isLaidOut())
        return;
    const DocumentLayout& layout = _navigator.layout();
    const QRectF visible = _navigator.visibleArea();
    const QRectF cache = cacheArea(visible);
    const double zoom = _navigator.zoom();
    const double dpr = devicePixelRatioF();
    const qint64 now = nowMs();
    qint64 nextDue = -1;

    for (int i = 0; i < layout.pageCount(); ++i) {
        const QRectF pageRect = layout.pageRect(i);
        if (!pageRect.intersects(cache)) {
            if (const PageImages* images = _images.find(i);
                images && (images->previewRequest || images->partialRequest)) {
                PageImages& held = _images.at(i);
                if (held.previewRequest)
                    held.previewRequest->store(true), held.previewRequest.reset();
                if (held.partialRequest)
                    held.partialRequest->store(true), held.partialRequest.reset();
                _previewQueue.removeAll(i);
                _previewDueAtMs.remove(i);
            }
            continue;
        }
        const double scale = previewScale(pageRect.size());
        const PageImages* images = _images.find(i);
        const bool hasPreview = images && !images->preview.isNull();
        const bool previewWanted = !hasPreview || images->previewStale || images->previewScale != scale
                                   || images->previewPageSize != pageRect.size();
        const bool previewPending = images && images->previewRequest;
        if (previewWanted && !previewPending) {
            if (!hasPreview) {
                requestPreview(i);
            } else {
                // A page that has a preview gets a new one 20 ms after the last pass that asked for
                // it; only the wait's own timer lets it through.
                auto due = _previewDueAtMs.find(i);
                if (due == _previewDueAtMs.end() || !previewWaitOver)
                    due = _previewDueAtMs.insert(i, now + kPreviewCoalesceMs);
                if (*due <= now) {
                    _previewDueAtMs.erase(due);
                    requestPreview(i);
                } else if (nextDue < 0 || *due < nextDue) {
                    nextDue = *due;
                }
            }
        }
        const QRectF part = pageRect.intersected(visible);
        if (!_navigator.isMoveRunning() && !_glideTimer.isActive() && needsSharpImage(zoom, dpr, scale)) {
            if (!part.isEmpty())
                requestPartial(i, part, zoom * dpr);
        }
        // Text of a page in view is read once its preview is there, so previews come first.
        if (!part.isEmpty() && hasPreview)
            requestPageText(i);
    }
    if (nextDue >= 0)
        _previewTimer.start(static_cast<int>(qMax<qint64>(1, nextDue - now)));
    enforceImageBudget(cache);
}

void PdfDocumentView::requestPreview(int pageIndex)
{
    PageImages& images = _images.at(pageIndex);
    images.previewRequest = makeCancelFlag();
    if (!_previewQueue.contains(pageIndex))
        _previewQueue.append(pageIndex);
    startNextPreview();
}

// Previews render one after another, so a fast scroll does not flood the worker.
void PdfDocumentView::startNextPreview()
{
    if (_previewInFlight || !_document)
        return;
    while (!_previewQueue.isEmpty()) {
        const int pageIndex = _previewQueue.takeFirst();
        PageImages& images = _images.at(pageIndex);
        if (!images.previewRequest || images.previewRequest->load())
            continue;
        const QSizeF pageSize = _navigator.layout().pageRect(pageIndex).size();
        const double scale = previewScale(pageSize);
        const QSize pixels(qMax(1, qRound(pageSize.width() * scale)), qMax(1, qRound(pageSize.height() * scale)));
        const PdfCancelFlag flag = images.previewRequest;
        const quint64 token = _loadToken;
        _previewInFlight = true;
        whenFinished(PdfEngine::instance().render(_document, pageIndex, pixels, QRect(), flag), this,
                     [this, token, pageIndex, flag, scale, pageSize](const QImage& image) {
                if (token != _loadToken)
                    return;
                _previewInFlight = false;
                PageImages& held = _images.at(pageIndex);
                if (!flag->load() && held.previewRequest == flag) {
                    held.previewRequest.reset();
                    if (!image.isNull()) {
                        held.preview = image;
                        held.previewScale = scale;
                        held.previewPageSize = pageSize;
                        held.previewStale = false;
                        requestPermissions();
                        enforceImageBudget(cacheArea(_navigator.visibleArea()));
                        _peakImageBytes = qMax(_peakImageBytes, _images.totalBytes());
                        update();
                    }
                }
                startNextPreview();
                scheduleRenderPass();
            });
        return;
    }
}

void PdfDocumentView::requestPartial(int pageIndex, const QRectF& visiblePart, double scale)
{
    PageImages& images = _images.at(pageIndex);
    const bool covered = !images.partial.isNull() && images.partialScale == scale
                         && images.partialRect.contains(visiblePart);
    if (covered)
        return;
    if (images.partialRequest)
        images.partialRequest->store(true);  // the newest request wins

    const QRectF pageRect = _navigator.layout().pageRect(pageIndex);
    const QSize pageImageSize(qMax(1, qRound(pageRect.width() * scale)), qMax(1, qRound(pageRect.height() * scale)));
    const QRect clip = QRectF((visiblePart.topLeft() - pageRect.topLeft()) * scale, visiblePart.size() * scale)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), pageImageSize));
    if (clip.isEmpty())
        return;
    const QRectF shownRect(pageRect.topLeft() + QPointF(clip.topLeft()) / scale, QSizeF(clip.size()) / scale);
    const PdfCancelFlag flag = makeCancelFlag();
    images.partialRequest = flag;
    const quint64 token = _loadToken;
    whenFinished(PdfEngine::instance().render(_document, pageIndex, pageImageSize, clip, flag), this,
                 [this, token, pageIndex, flag, shownRect, scale](const QImage& image) {
            if (token != _loadToken || flag->load())
                return;
            PageImages& held = _images.at(pageIndex);
            if (held.partialRequest != flag)
                return;
            held.partialRequest.reset();
            if (image.isNull())
                return;
            held.partial = image;
            held.partialRect = shownRect;
            held.partialScale = scale;
            enforceImageBudget(cacheArea(_navigator.visibleArea()));
            _peakImageBytes = qMax(_peakImageBytes, _images.totalBytes());
            update();
        });
}

void PdfDocumentView::enforceImageBudget(const QRectF& cache)
{
    if (_images.totalBytes() <= kPageImageByteLimit)
        return;
    const DocumentLayout& layout = _navigator.layout();
    const int current = _navigator.currentPage().value_or(1) - 1;
    QList<HeldPageImage> held;
    const QList<int> indices = _images.pageIndices();
    for (int index : indices) {
        const PageImages* images = _images.find(index);
        held.append({index, images->byteSize(), layout.pageRect(index).intersects(cache),
                     pageCentreDistance(layout, index, current)});
    }
    for (int position : imagesToRelease(held))
        _images.release(held[position].pageIndex);
}
