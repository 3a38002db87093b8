#include "document_view/render_scheduler.h"
#include "document_view/model/page_numbering.h"

#include "document_view/model/image_budget.h"
#include "document_view/model/page_image_policy.h"
#include "document_view/model/page_part_plan.h"
#include "platform/ui_thread.h"
#include "platform/when_finished.h"

#include <algorithm>
#include <utility>

RenderScheduler::RenderScheduler(DocumentEngine& engine, const DocumentNavigator& navigator,
                                 std::function<RenderConditions()> conditions, Clock clock, QObject* parent)
    : QObject(parent),
      _engine(engine),
      _navigator(navigator),
      _conditions(std::move(conditions)),
      _clock(std::move(clock))
{
    _passTimer.setSingleShot(true);
    _passTimer.setInterval(0);
    connect(&_passTimer, &QTimer::timeout, this, [this] { _runPass(false); });
    _previewWaitTimer.setSingleShot(true);
    connect(&_previewWaitTimer, &QTimer::timeout, this, [this] { _runPass(true); });
    _holdTimer.setSingleShot(true);
    connect(&_holdTimer, &QTimer::timeout, this, &RenderScheduler::_onHoldTimeout);
}

RenderScheduler::~RenderScheduler()
{
    _images.clear();
}

void RenderScheduler::setDocument(PdfDocumentRef document)
{
    _document = std::move(document);
    ++_generation;
    _firstPageDraw.reset();
    _images.clear();
    _previewQueue.clear();
    _previewInFlight.reset();
    _previewDueAtMs.clear();
    _previewAllowed.clear();
    _passTimer.stop();
    _previewWaitTimer.stop();
    _holdTimer.stop();
    _passWanted = false;
    _peakBytes = 0;
}

void RenderScheduler::replaceDocument(PdfDocumentRef document)
{
    _document = std::move(document);
    ++_generation;
    _firstPageDraw.reset();
    _images.markStale(_document ? _document->pageCount() : 0);
    _previewQueue.clear();
    _previewInFlight.reset();
    _previewDueAtMs.clear();
    _previewWaitTimer.stop();
    schedulePass();
}

void RenderScheduler::schedulePass()
{
    Q_ASSERT(isOnUiThread());
    if (arePassesHeld())
        _passWanted = true;
    else if (!_passTimer.isActive())
        _passTimer.start();
}

void RenderScheduler::holdPasses()
{
    if (_passTimer.isActive()) {
        _passTimer.stop();
        _passWanted = true;
    }
    _heldSinceMs = _clock();
    _holdTimer.start(kPassHoldMs);
}

// The hold's limit is judged on the scheduler's clock; the timer only comes back to look.
void RenderScheduler::_onHoldTimeout()
{
    const qint64 leftMs = _heldSinceMs + kPassHoldMs - _clock();
    if (leftMs > 0)
        _holdTimer.start(static_cast<int>(qMin<qint64>(leftMs, kPassHoldMs)));
    else
        releasePasses();
}

void RenderScheduler::releasePasses()
{
    _holdTimer.stop();
    if (std::exchange(_passWanted, false))
        schedulePass();
}

void RenderScheduler::layoutChanged(const DocumentLayout& before)
{
    const DocumentLayout& after = _navigator.layout();
    for (int i : _images.pageIndices()) {
        if (before.pageRect(i).size() != after.pageRect(i).size())
            _images.pageResized(i);
    }
    schedulePass();
}

bool RenderScheduler::isIdle() const
{
    if (_passTimer.isActive() || _previewWaitTimer.isActive() || _holdTimer.isActive() || _passWanted
        || !_previewQueue.isEmpty() || _previewInFlight)
        return false;
    for (int pageIndex : _images.pageIndices()) {
        const PageImages* images = _images.find(pageIndex);
        if (images->previewRequest || images->partialRequest)
            return false;
    }
    return true;
}

void RenderScheduler::_runPass(bool waitOver)
{
    Q_ASSERT(isOnUiThread());
    if (!_document || !_navigator.isDisplayed())
        return;
    const DocumentLayout& layout = _navigator.layout();
    const QRectF visible = _navigator.visibleArea();
    const RenderArea area = _renderArea();
    const RenderConditions conditions = _conditions();
    const double sharpScale = _navigator.zoom() * conditions.devicePixelRatio;
    const qint64 now = _clock();
    std::optional<qint64> nextDue;
    // Only pages that hold something can have renders pending; only pages alongside the cache
    // area can want any. Neither needs a look at every page of a long document.
    for (int i : _images.pageIndices()) {
        if (!area.keeps(layout.pageRect(i)))
            _cancelPending(i);
    }
    const DocumentLayout::PageSpan span = layout.pagesAlongside(area.cache);
    _previewAllowed = _previewPlan(span, area, visible, sharpScale);
    for (int i = span.first; i < span.end; ++i) {
        const QRectF pageRect = layout.pageRect(i);
        if (!area.asksFor(pageRect))
            continue;
        const bool previewAllowed = _previewAllowed.contains(i);
        if (!previewAllowed)
            _withholdPreview(i);
        const QRectF part = pageRect.intersected(visible);
        const bool coarse =
            needsSharpImage(_navigator.zoom(), conditions.devicePixelRatio, previewScale(pageRect.size()));
        // A page in view without its preview first gets an image of what shows, at the screen's
        // own resolution: on a heavy page that comes well before the larger preview. Once the
        // preview is being drawn, such an image would only come after it. A page the budget
        // keeps no preview for has only that image.
        const bool screenFirst = !_hasPreview(i) && _previewInFlight != i;
        if (conditions.settled && !part.isEmpty() && (coarse || screenFirst))
            _requestPartial(i, part, sharpScale);
        else if (!coarse)
            _dropPartialOncePreviewed(i);
        if (previewAllowed)
            _askForPreview(i, pageRect.size(), waitOver, now, nextDue);
    }
    if (nextDue)
        _previewWaitTimer.start(static_cast<int>(qMax<qint64>(1, *nextDue - now)));
    _keepWithinBudget();
    emit passFinished();
}

// The pages worth drawing: those meeting the cache area. While a move runs, a page that it only
// passes on the way would have its renders cancelled as it leaves, or drawn for a few frames'
// sight, and they would hold up the pages where the move comes to rest: only the pages that
// will show there are drawn meanwhile, and those around them keep what is under way until the
// move has ended.
RenderScheduler::RenderArea RenderScheduler::_renderArea() const
{
    RenderArea area{cacheArea(_navigator.visibleArea()), std::nullopt, std::nullopt};
    if (_navigator.isMoveRunning()) {
        area.restingView = _navigator.restingVisibleArea();
        area.restingCache = cacheArea(*area.restingView);
    }
    return area;
}

bool RenderScheduler::RenderArea::keeps(const QRectF& pageRect) const
{
    return pageRect.intersects(cache) && (!restingCache || pageRect.intersects(*restingCache));
}

bool RenderScheduler::RenderArea::asksFor(const QRectF& pageRect) const
{
    return pageRect.intersects(cache) && (!restingView || pageRect.intersects(*restingView));
}

// A page in view, or one that will be once the move under way ends, goes first.
bool RenderScheduler::_isUrgent(const QRectF& pageRect) const
{
    return pageRect.intersects(_navigator.visibleArea()) || pageRect.intersects(_navigator.restingVisibleArea());
}

// Which pages of the cache area may hold a preview within the budget, leaving room for the
// images of what shows at the screen's resolution (with a margin for their rounding to whole
// pixels). Where every preview fits, that is every page.
QSet<int> RenderScheduler::_previewPlan(const DocumentLayout::PageSpan& span, const RenderArea& area,
                                        const QRectF& visible, double sharpScale) const
{
    constexpr qint64 kScreenImageMargin = 1024 * 1024;
    const DocumentLayout& layout = _navigator.layout();
    const int current = _currentPageIndex();
    QList<PreviewCandidate> candidates;
    for (int i = span.first; i < span.end; ++i) {
        const QRectF pageRect = layout.pageRect(i);
        if (!area.keeps(pageRect))
            continue;
        const QSizeF size = pageRect.size();
        candidates.append({i, imageByteSize(scaledPixels(size, previewScale(size))), pageRect.intersects(visible),
                           pageCentreDistance(layout, i, current)});
    }
    const qint64 screenBytes = imageByteSize(scaledPixels(visible.size(), sharpScale)) + kScreenImageMargin;
    return pagesAllowedAPreview(candidates, screenBytes);
}

// A page the budget keeps no preview for asks for none. One it holds stays until its memory is
// wanted (keepWithinBudget), so that the page is not blank before its image of what shows is in.
void RenderScheduler::_withholdPreview(int pageIndex)
{
    PageImages* images = _images.findMutable(pageIndex);
    if (!images || !images->previewRequest)
        return;
    images->previewRequest->store(true);
    images->previewRequest.reset();
    _previewQueue.removeAll(pageIndex);
    _previewDueAtMs.remove(pageIndex);
}

int RenderScheduler::_currentPageIndex() const
{
    return pageIndexOf(_navigator.currentPage().value_or(1));
}

bool RenderScheduler::_hasPreview(int pageIndex) const
{
    const PageImages* images = _images.find(pageIndex);
    return images && !images->preview.isNull() && !images->previewStale;
}

// Once the preview is fine for the zoom, an image of the visible part is not needed any more.
void RenderScheduler::_dropPartialOncePreviewed(int pageIndex)
{
    const PageImages* images = _images.find(pageIndex);
    if (_hasPreview(pageIndex) && !images->partial.isNull()) {
        _images.releasePartial(pageIndex);
        emit imagesChanged();
    }
}

void RenderScheduler::_cancelPending(int pageIndex)
{
    const PageImages* images = _images.find(pageIndex);
    if (!images || (!images->previewRequest && !images->partialRequest))
        return;
    _images.cancelRequests(pageIndex);
    _previewQueue.removeAll(pageIndex);
    _previewDueAtMs.remove(pageIndex);
}

void RenderScheduler::_askForPreview(int pageIndex, QSizeF pageSize, bool waitOver, qint64 now,
                                     std::optional<qint64>& nextDue)
{
    const PageImages* images = _images.find(pageIndex);
    if (images && (images->previewRequest || images->previewFailed))
        return;
    if (!_hasPreview(pageIndex)) {
        _queuePreview(pageIndex);  // a first preview goes at once
        return;
    }
    const bool fits = images->previewScale == previewScale(pageSize) && images->previewPageSize == pageSize;
    if (fits)
        return;
    auto due = _previewDueAtMs.find(pageIndex);
    if (due == _previewDueAtMs.end() || !waitOver)
        due = _previewDueAtMs.insert(pageIndex, now + kPreviewWaitMs);
    if (*due <= now) {
        _previewDueAtMs.erase(due);
        _queuePreview(pageIndex);
    } else if (!nextDue || *due < *nextDue) {
        nextDue = *due;
    }
}

void RenderScheduler::_queuePreview(int pageIndex)
{
    _images.entryFor(pageIndex).previewRequest = makeCancelFlag();
    if (!_previewQueue.contains(pageIndex))
        _previewQueue.append(pageIndex);
    _startNextPreview();
}

// Previews render one after another, so a fast scroll does not flood the engine.
void RenderScheduler::_startNextPreview()
{
    if (_previewInFlight || !_document)
        return;
    while (!_previewQueue.isEmpty()) {
        const int pageIndex = _previewQueue.takeAt(_nextPreviewPosition());
        const PdfCancelFlag flag = _images.entryFor(pageIndex).previewRequest;
        if (!flag || flag->load())
            continue;
        // Drawn for the page's size now; if that changes before it arrives, it no longer fits.
        const QRectF pageRect = _navigator.layout().pageRect(pageIndex);
        const QSizeF pageSize = pageRect.size();
        const double scale = previewScale(pageSize);
        const PdfRequestPriority priority =
            _isUrgent(pageRect) ? PdfRequestPriority::Visible : PdfRequestPriority::Nearby;
        const quint64 generation = _generation;
        _previewInFlight = pageIndex;
        whenFinished(
            _engine.render(_document, pageIndex, scaledPixels(pageSize, scale), QRect(), flag, priority), this,
            [this, generation, pageIndex, flag, scale, pageSize](const QImage& image) {
                if (generation == _generation)
                    _onPreview(pageIndex, flag, scale, pageSize, image);
            },
            [this, generation, pageIndex, flag] {
                if (generation == _generation)
                    _onPreviewFailed(pageIndex, flag);
            });
        return;
    }
}

// Pages in view (or where the move under way ends) go first, in the order asked for; then the others.
qsizetype RenderScheduler::_nextPreviewPosition() const
{
    for (qsizetype i = 0; i < _previewQueue.size(); ++i) {
        if (_isUrgent(_navigator.layout().pageRect(_previewQueue[i])))
            return i;
    }
    return 0;
}

void RenderScheduler::_onPreview(int pageIndex, const PdfCancelFlag& flag, double scale, QSizeF pageSize,
                                 const QImage& image)
{
    _previewInFlight.reset();
    PageImages* held = _images.findMutable(pageIndex);
    if (held && !flag->load() && held->previewRequest == flag) {
        held->previewRequest.reset();
        if (image.isNull()) {
            held->previewFailed = true;  // not asked again until the page changes
            if (held->previewStale)      // the file as it was would stand for the page as it is now
                _dropStaleImages(pageIndex);
        } else {
            held->preview = image;
            held->previewStale = false;
            if (held->partialStale)  // the file as it was, over the page as it is now
                held->partial = QImage();
            held->previewScale = scale;
            held->previewPageSize = pageSize;
            _noteArrival();
            emit previewArrived(pageIndex);
        }
    }
    _startNextPreview();
    schedulePass();
}

// A page of the file as it is now that draws nothing shows white, not the page it was: the
// images on screen all come from one version of the file.
void RenderScheduler::_dropStaleImages(int pageIndex)
{
    PageImages* held = _images.findMutable(pageIndex);
    held->preview = QImage();
    held->previewStale = false;
    if (held->partialStale) {  // a render of the page's part as it is now may be on its way
        held->partial = QImage();
        held->partialStale = false;
    }
    emit imagesChanged();
}

// A render that failed is taken like one that drew nothing: the page keeps what it had, and the
// next preview goes ahead.
void RenderScheduler::_onPreviewFailed(int pageIndex, const PdfCancelFlag& flag)
{
    _onPreview(pageIndex, flag, 0, QSizeF(), QImage());
}

void RenderScheduler::_requestPartial(int pageIndex, const QRectF& visiblePart, double scale)
{
    PageImages& images = _images.entryFor(pageIndex);
    const std::optional<PagePartPlan> plan = pagePartPlan(_navigator.layout().pageRect(pageIndex), visiblePart, scale);
    if (!plan)
        return;
    // Judged in pixels: a scale that differs in its last digits draws the same image.
    const bool covered = !images.partial.isNull() && !images.partialStale
                         && images.partialPageImageSize == plan->pageImageSize
                         && images.partialClip.contains(plan->clip);
    if (covered)
        return;
    // The same image already being drawn is the one wanted: it is not drawn twice.
    const bool underWay = images.partialRequest && !images.partialRequest->load()
                          && images.partialRequestPageImageSize == plan->pageImageSize
                          && images.partialRequestClip.contains(plan->clip);
    if (underWay)
        return;
    if (images.partialRequest)
        images.partialRequest->store(true);  // the newest request wins
    const PdfCancelFlag flag = makeCancelFlag();
    images.partialRequest = flag;
    images.partialRequestPageImageSize = plan->pageImageSize;
    images.partialRequestClip = plan->clip;
    const quint64 generation = _generation;
    QFuture<QImage> image = pageIndex == 0 ? _takeFirstPageDraw(*plan) : QFuture<QImage>();
    if (!image.isValid())
        image =
            _engine.render(_document, pageIndex, plan->pageImageSize, plan->clip, flag, PdfRequestPriority::Visible);
    whenFinished(
        image, this,
        [this, generation, pageIndex, flag, plan = *plan](const QImage& image) {
            if (generation == _generation)
                _onPartial(pageIndex, flag, plan, image);
        },
        [this, generation, pageIndex, flag] {
            if (generation == _generation)
                _onPartial(pageIndex, flag, PagePartPlan(), QImage());
        });
}

void RenderScheduler::adoptFirstPageImage(const PdfFirstPageImage& first)
{
    Q_ASSERT(isOnUiThread());
    const double scale = first.part.scale;
    if (!_document || first.image.isNull() || !(scale > 0))
        return;
    _holdPartial(
        _images.entryFor(0),
        PagePartPlan{first.part.pageImageSize, first.part.clip,
                     QRectF(QPointF(first.part.clip.topLeft()) / scale, QSizeF(first.part.clip.size()) / scale), scale},
        first.image);
}

void RenderScheduler::adoptFirstPageDraw(const PdfPagePart& part, const QFuture<QImage>& image)
{
    Q_ASSERT(isOnUiThread());
    if (image.isFinished()) {
        if (image.resultCount() > 0)
            adoptFirstPageImage(PdfFirstPageImage{part, image.result()});
        return;
    }
    _firstPageDraw = FirstPageDraw{part, image};
    const quint64 generation = _generation;
    whenFinished(
        image, this,
        [this, generation, part](const QImage& drawn) {
            // Not asked for meanwhile: the page takes it as it comes, unless it has asked for
            // another part of itself since (the view was resized, say).
            if (generation != _generation || !_firstPageDraw)
                return;
            _firstPageDraw.reset();
            const PageImages* pageOne = _images.find(0);
            if (pageOne && (pageOne->partialRequest || !pageOne->partial.isNull()))
                return;
            adoptFirstPageImage(PdfFirstPageImage{part, drawn});
            emit imagesChanged();
        },
        [this, generation] {
            if (generation == _generation)
                _firstPageDraw.reset();
        });
}

// The draw adopted while under way, when it is the part asked for.
QFuture<QImage> RenderScheduler::_takeFirstPageDraw(const PagePartPlan& plan)
{
    if (!_firstPageDraw || _firstPageDraw->part.pageImageSize != plan.pageImageSize
        || _firstPageDraw->part.clip != plan.clip)
        return {};
    return std::exchange(_firstPageDraw, std::nullopt)->image;
}

void RenderScheduler::_onPartial(int pageIndex, const PdfCancelFlag& flag, const PagePartPlan& plan,
                                 const QImage& image)
{
    PageImages* held = _images.findMutable(pageIndex);
    if (flag->load() || !held || held->partialRequest != flag)
        return;
    held->partialRequest.reset();
    if (image.isNull())
        return;
    _holdPartial(*held, plan, image);
}

void RenderScheduler::_holdPartial(PageImages& images, const PagePartPlan& plan, const QImage& image)
{
    images.partial = image;
    images.partialStale = false;
    images.partialRect = plan.shownRect;
    images.partialScale = plan.scale;
    images.partialPageImageSize = plan.pageImageSize;
    images.partialClip = plan.clip;
    _noteArrival();
}

void RenderScheduler::_noteArrival()
{
    _keepWithinBudget();
    _peakBytes = std::max(_peakBytes, _images.totalBytes());
    emit imagesChanged();
}

void RenderScheduler::_keepWithinBudget()
{
    if (_images.totalBytes() <= kPageImageByteLimit)
        return;
    const DocumentLayout& layout = _navigator.layout();
    const QRectF visible = _navigator.visibleArea();
    const QRectF cache = cacheArea(visible);
    const int current = _currentPageIndex();
    QList<HeldPageImage> held;
    for (int index : _images.pageIndices()) {
        const PageImages* images = _images.find(index);
        const QRectF pageRect = layout.pageRect(index);
        HeldPageImage image{index, 0, pageRect.intersects(cache), pageCentreDistance(layout, index, current),
                            pageRect.intersects(visible)};
        if (!images->preview.isNull()) {
            image.byteSize = imageByteSize(images->preview.size());
            image.previewAllowed = _previewAllowed.contains(index);
            held.append(image);
        }
        if (!images->partial.isNull()) {
            image.byteSize = imageByteSize(images->partial.size());
            image.isPreview = false;
            held.append(image);
        }
    }
    const QList<int> released = imagesToRelease(held);
    for (int position : released)
        _release(held[position]);
    if (!released.isEmpty())
        emit imagesChanged();
}

void RenderScheduler::_release(const HeldPageImage& image)
{
    const int pageIndex = image.pageIndex;
    if (image.isPreview) {
        _images.releasePreview(pageIndex);
        _previewQueue.removeAll(pageIndex);
        _previewDueAtMs.remove(pageIndex);
    } else {
        _images.releasePartial(pageIndex);
    }
    const PageImages* left = _images.find(pageIndex);
    if (!image.inCacheArea && left && left->preview.isNull() && left->partial.isNull())
        _images.release(pageIndex);  // nothing is kept for a page out of the cache area
}
