/*
 * Keeps one transform up to date from three sources: moves that run over time, direct input, and
 * changes of size or layout. A move is planned first, stored by _startMove and shown through
 * advance, which hands over to _finishRunningMove at the end; direct input drops the move and sets
 * the transform itself. Once the transform has changed, the current page is evaluated against it,
 * and changes gather in one flag until takePageChanged collects them. Until the first display,
 * sizes and layouts are merely stored and requests to move have no effect on the position.
 */
#include "document_view/model/document_navigator.h"

#include "document_view/model/direct_manipulation.h"
#include "document_view/model/page_move.h"
#include "document_view/model/zoom_move.h"

#include <algorithm>

void DocumentNavigator::reset()
{
    // The view outlives the document: without its size kept, the next first display would wait for
    // another setViewSize.
    const QSizeF viewSize = _viewSize;
    *this = DocumentNavigator();
    _viewSize = viewSize;
}

void DocumentNavigator::setViewSize(QSizeF viewSize)
{
    if (viewSize == _viewSize)
        return;
    const QSizeF oldViewSize = _viewSize;
    const double oldMinimumZoom = metrics().minimumZoom();
    _viewSize = viewSize;
    if (_displayed)
        _adapt(_layout, oldViewSize, oldMinimumZoom);
}

void DocumentNavigator::setLayout(const DocumentLayout& layout)
{
    // An empty layout equals the default one, so _hasLayout must be tested too, or a first empty
    // layout would be ignored.
    if (_hasLayout && layout == _layout)
        return;
    const DocumentLayout oldLayout = _layout;
    const double oldMinimumZoom = metrics().minimumZoom();
    _layout = layout;
    _hasLayout = true;
    if (_displayed)
        _adapt(oldLayout, _viewSize, oldMinimumZoom);
}

bool DocumentNavigator::showFirstDisplayIfReady(qint64 nowMs)
{
    if (_displayed || !_hasLayout || !(_viewSize.height() > 0))
        return false;
    // Set first, because applyZoom and showPage return at once while it is false. Page 1 follows
    // so that metrics() computes the cover zoom for it.
    _displayed = true;
    _tracker.setCurrentPage(1);
    applyZoom(QPointF(0, 0), metrics().coverZoom(), 0, nowMs);
    showPage(1, 0, nowMs);
    // The ready report stands for the first page; nothing before it is reported.
    _pageChanged = false;
    return true;
}

ZoomMetrics DocumentNavigator::metrics() const
{
    if (!_hasLayout)
        return ZoomMetrics();
    const std::optional<int> page = _tracker.currentPage() ? _tracker.currentPage() : _tracker.goToTarget();
    return ZoomMetrics::compute(_layout, _viewSize, page);
}

int DocumentNavigator::pageKeyBase() const
{
    return _tracker.goToTarget().value_or(_tracker.currentPage().value_or(1));
}

std::optional<ViewTransform> DocumentNavigator::moveTarget() const
{
    if (!_move)
        return std::nullopt;
    return _move->animation.target();
}

QRectF DocumentNavigator::restingVisibleArea() const
{
    return _move ? _move->animation.target().visibleArea(_viewSize) : visibleArea();
}

BoundaryMargins DocumentNavigator::currentBoundaryMargins() const
{
    return boundaryMargins(_documentSize(), _viewSize, _transform.zoom(), _anchor);
}

void DocumentNavigator::showPage(int pageNumber, int durationMs, qint64 nowMs, std::optional<PageAnchor> anchor)
{
    if (!_displayed)
        return;
    const std::optional<PageMovePlan> plan =
        planPageMove(_layout, _viewSize, _transform, currentBoundaryMargins(), pageNumber, anchor);
    if (!plan)
        return;
    // Target and anchor are stored before the move starts, as _startMove shows a frame and
    // evaluates the current page straight away.
    _tracker.setGoToTarget(plan->goToTarget);
    _anchor = plan->anchor;
    _startMove(plan->target, durationMs, nowMs, PageMoveRequest{plan->pageNumber, pageNumber, anchor});
}

double DocumentNavigator::stepZoomIn(int durationMs, qint64 nowMs)
{
    // Steps from the zoom on screen, even in mid-move, so a second press does not count from the
    // running move's target.
    const double zoom = stops().stepIn(_transform.zoom());
    if (_displayed) {
        _anchor = PageAnchor::Top;
        _startMove(zoomStepTarget(_transform, zoom, _documentSize(), _viewSize), durationMs, nowMs);
    }
    return zoom;
}

double DocumentNavigator::stepZoomOut(int durationMs, qint64 nowMs)
{
    const double zoom = stops().stepOut(_transform.zoom());
    if (_displayed) {
        _anchor = PageAnchor::Top;
        _startMove(zoomStepTarget(_transform, zoom, _documentSize(), _viewSize), durationMs, nowMs);
    }
    return zoom;
}

void DocumentNavigator::applyZoom(QPointF requestedCentre, double zoom, int durationMs, qint64 nowMs)
{
    if (!_displayed || !(zoom > 0))
        return;
    _anchor = PageAnchor::Top;
    _startMove(zoomMoveTarget(requestedCentre, zoom, _documentSize(), _viewSize), durationMs, nowMs);
}

void DocumentNavigator::_startMove(const ViewTransform& target, int durationMs, qint64 nowMs,
                                   std::optional<PageMoveRequest> page)
{
    // Starting from the transform shown now lets a new move replace a running one without a jump.
    _move = RunningMove{MoveAnimation(_transform, target, _viewSize, durationMs), nowMs, page};
    advance(nowMs);
}

void DocumentNavigator::advance(qint64 nowMs)
{
    if (!_move)
        return;
    // Remembered because setViewSize and setLayout carry no time, yet _carryOnRunningMove needs to
    // know how far the move has come.
    _moveClockMs = nowMs;
    const double elapsed = static_cast<double>(nowMs - _move->startMs);
    if (_move->animation.isFinishedAt(elapsed)) {
        _finishRunningMove();
        return;
    }
    _setTransformAndEvaluate(_move->animation.transformAt(elapsed));
}

void DocumentNavigator::_finishRunningMove()
{
    // Copied, then cleared, so that the evaluation below sees no running move. The exact target
    // replaces the last frame, and the page the move was made for becomes current before the
    // tracker judges the position.
    const RunningMove move = *_move;
    _move.reset();
    _transform = move.animation.target();
    if (move.page && _tracker.setCurrentPage(move.page->pageNumber))
        _pageChanged = true;
    _evaluateCurrentPage();
}

void DocumentNavigator::_setTransformAndEvaluate(const ViewTransform& transform)
{
    _transform = transform;
    _evaluateCurrentPage();
}

void DocumentNavigator::_evaluateCurrentPage(bool mayChangePage)
{
    if (!_displayed)
        return;
    if (_tracker.evaluate(_layout, visibleArea(), _move.has_value(), mayChangePage))
        _pageChanged = true;
}

void DocumentNavigator::scrollBy(QPointF documentDelta)
{
    if (!_displayed)
        return;
    _move.reset();
    // The `::` picks the free function, which the member of the same name would otherwise hide.
    _setTransformAndEvaluate(::scrollBy(_transform, documentDelta, _documentSize(), _viewSize, _anchor));
}

void DocumentNavigator::panByPixels(QPointF screenDelta)
{
    // Content follows the pointer: 30 pixels to the right at zoom 1.5 move the visible area 20
    // units to the left.
    if (_transform.zoom() > 0)
        scrollBy(-screenDelta / _transform.zoom());
}

bool DocumentNavigator::zoomAbout(QPointF screenPoint, double factor)
{
    if (!_displayed)
        return false;
    const std::optional<ViewTransform> zoomed =
        zoomAboutPoint(_transform, screenPoint, factor, metrics().minimumZoom(), _documentSize(), _viewSize, _anchor);
    // A refused zoom leaves a running move untouched.
    if (!zoomed)
        return false;
    _move.reset();
    _setTransformAndEvaluate(*zoomed);
    return true;
}

bool DocumentNavigator::takePageChanged()
{
    const bool changed = _pageChanged;
    _pageChanged = false;
    return changed;
}

// Callers store the new size or layout first and pass in the old values, so the members read here
// already describe the new state.
void DocumentNavigator::_adapt(const DocumentLayout& oldLayout, QSizeF oldViewSize, double oldMinimumZoom)
{
    // The change itself does not move the current page; the adapted position decides it below.
    _evaluateCurrentPage(false);

    AdaptationInput input;
    input.oldLayout = oldLayout;
    input.newLayout = _layout;
    input.oldViewSize = oldViewSize;
    input.newViewSize = _viewSize;
    input.transform = _transform;
    input.oldMinimumZoom = oldMinimumZoom;
    input.newMinimumZoom = metrics().minimumZoom();
    input.currentPage = _tracker.currentPage().value_or(1);
    input.anchor = _anchor;
    const ViewTransform adapted = adaptToChange(input).transform;
    if (_move)
        _carryOnRunningMove(input, adapted);
    _setTransformAndEvaluate(adapted);
}

// A move under way carries on from the adapted position for the rest of its time: a page move heads
// for its page's place in the new layout, a zoom move for its target adapted like the position.
void DocumentNavigator::_carryOnRunningMove(AdaptationInput input, const ViewTransform& adaptedNow)
{
    input.transform = _move->animation.target();
    if (_move->page)
        input.currentPage = _move->page->pageNumber;
    ViewTransform target = adaptToChange(input).transform;
    if (_move->page) {
        // The adapted target serves as the starting transform of the new plan, so the margins are
        // computed at its zoom.
        const BoundaryMargins margins = boundaryMargins(_documentSize(), _viewSize, target.zoom(), _anchor);
        const std::optional<PageMovePlan> plan =
            planPageMove(_layout, _viewSize, target, margins, _move->page->requestedPage, _move->page->givenAnchor);
        if (plan)
            target = plan->target;
    }
    const qint64 elapsed = _moveClockMs - _move->startMs;
    // A 300 ms move shown at 120 ms has 180 ms left. The floor of 1 keeps the duration above 0.
    const int remaining = std::max(1, _move->animation.durationMs() - static_cast<int>(elapsed));
    _move->animation = MoveAnimation(adaptedNow, target, _viewSize, remaining);
    // The start moves up together with the shortened duration, so the move still ends at the same
    // time as before.
    _move->startMs = _moveClockMs;
}
