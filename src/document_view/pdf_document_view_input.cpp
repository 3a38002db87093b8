// The document view's own input: keys while it has the focus, wheel and trackpad scrolling,
// pinches, drags with their glide, and the clicks that select text.
#include "document_view/pdf_document_view.h"

#include "document_view/model/direct_manipulation.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace {
// A scroll counts as the trackpad's only with a pixel delta, and then with either a scroll phase
// or a touch pad as its device. An event with a null pixel delta answers false whatever device
// sent it, so wheelEvent then scrolls by the angle delta.
bool isTrackpadScroll(const QWheelEvent& event)
{
    if (event.pixelDelta().isNull())
        return false;
    const QPointingDevice* device = event.pointingDevice();
    return event.phase() != Qt::NoScrollPhase || (device && device->type() == QInputDevice::DeviceType::TouchPad);
}
}  // namespace

// Cases that break still go on to QWidget::event, which calls the key, mouse and focus handlers;
// cases that return true end here.
bool PdfDocumentView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claiming a key here keeps the page's shortcut for it from running; the key then
        // arrives as a key press.
        if (_claimsKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::FocusIn:
        _focusCue.focusIn(static_cast<QFocusEvent*>(event)->reason());
        update();
        break;
    case QEvent::FocusOut:
        _keysDown.clear();  // their releases go elsewhere now
        _focusCue.focusOut(static_cast<QFocusEvent*>(event)->reason());
        // Only the report ends here. _drag keeps its value, so a further move with the button
        // still held reports the drag again.
        _reportPanDrag(false);
        update();
        break;
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        _reportPanDrag(false);  // the drag was cancelled
        break;
    case QEvent::NativeGesture:
        _handleNativeGesture(static_cast<QNativeGestureEvent*>(event));
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        _handleTouch(static_cast<QTouchEvent*>(event));
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

// ---- Keys ------------------------------------------------------------------------------

bool PdfDocumentView::_claimsKey(const QKeyEvent& event) const
{
    // The shortcut override and the key press ask this same question, so a key taken from the
    // page's shortcuts is also one the press handles. Before the first layout no key is claimed.
    return isLaidOut() && viewKeyAction(event.key(), event.modifiers()) != ViewKeyAction::None;
}

void PdfDocumentView::keyPressEvent(QKeyEvent* event)
{
    if (!_claimsKey(*event)) {
        event->ignore();  // on to the page's shortcuts
        return;
    }
    _keysDown.insert(event->key());
    _perform(viewKeyAction(event->key(), event->modifiers()));
    event->accept();
}

void PdfDocumentView::keyReleaseEvent(QKeyEvent* event)
{
    // A release is taken only if its press was. After a loss of focus the set is empty, so the
    // release of a key held across it is passed on.
    if (!_keysDown.contains(event->key())) {
        event->ignore();
        return;
    }
    // A held key sends releases marked as auto-repeat; the key stays in the set until the real
    // one, or the later releases would be passed on.
    if (!event->isAutoRepeat())
        _keysDown.remove(event->key());
    event->accept();
}

void PdfDocumentView::_perform(ViewKeyAction action)
{
    const qint64 now = _nowMs();
    // Runs for every action, so selecting all or copying also halts a glide.
    _stopGlide();
    switch (action) {
    case ViewKeyAction::None:
        return;
    case ViewKeyAction::PreviousPage:
        // Page numbers start at 1 here. No range check is made: with a base of 1 this asks for
        // page 0, and the navigator gets the number as it is.
        _navigator.showPage(_navigator.pageKeyBase() - 1, kKeyMoveMs, now);
        break;
    case ViewKeyAction::NextPage:
        _navigator.showPage(_navigator.pageKeyBase() + 1, kKeyMoveMs, now);
        break;
    case ViewKeyAction::FirstPage:
        _navigator.showPage(1, kKeyMoveMs, now);
        break;
    case ViewKeyAction::LastPage:
        // Unlike the other page moves, this one aims at the bottom of its page, so the key leads
        // to the end of the document.
        _navigator.showPage(pageCount(), kKeyMoveMs, now, PageAnchor::Bottom);
        break;
    case ViewKeyAction::ZoomIn:
        _navigator.stepZoomIn(kKeyMoveMs, now);
        break;
    case ViewKeyAction::ZoomOut:
        _navigator.stepZoomOut(kKeyMoveMs, now);
        break;
    case ViewKeyAction::ScrollUp:
        // Distances given to scrollBy move the visible area: negative y goes up the document. It
        // takes no duration, unlike the page and zoom moves.
        _navigator.scrollBy(QPointF(0, -kArrowKeyStep));
        break;
    case ViewKeyAction::ScrollDown:
        _navigator.scrollBy(QPointF(0, kArrowKeyStep));
        break;
    case ViewKeyAction::ScrollLeft:
        _navigator.scrollBy(QPointF(-kArrowKeyStep, 0));
        break;
    case ViewKeyAction::ScrollRight:
        _navigator.scrollBy(QPointF(kArrowKeyStep, 0));
        break;
    case ViewKeyAction::SelectAll:
        selectAll();
        // Selecting and copying leave the transform alone, so both return before the update that
        // follows a move.
        return;
    case ViewKeyAction::Copy:
        copySelection();
        return;
    }
    _afterTransformChange();
}

// ---- Wheel, trackpad and pinch ---------------------------------------------------------

void PdfDocumentView::wheelEvent(QWheelEvent* event)
{
    // Accepted even before the first layout, so the event does not travel on to a parent widget.
    event->accept();
    if (!isLaidOut())
        return;
    _stopGlide();
    const bool trackpad = isTrackpadScroll(*event);
    if (trackpad)
        setFocus(Qt::MouseFocusReason);
    // Qt's deltas are positive when the content should move down or right; the visible
    // area then moves up or left.
    const QPointF angle(-event->angleDelta().x(), -event->angleDelta().y());
    if (event->modifiers().testFlag(Qt::MetaModifier)) {
        // Control on macOS (Qt's Meta) zooms about the pointer.
        _navigator.zoomAbout(event->position(), wheelZoomFactor(angle));
    } else if (trackpad) {
        // Not negated, unlike the angle: panByPixels moves the content along with the delta, just
        // as a drag does.
        _navigator.panByPixels(QPointF(event->pixelDelta()));
    } else {
        // A wheel turned up one usual notch has an angle delta of 120, which arrives here as -120
        // and so moves the visible area up.
        _navigator.scrollBy(wheelScrollDistance(angle, event->modifiers().testFlag(Qt::ShiftModifier)));
    }
    _afterTransformChange();
}

void PdfDocumentView::_handleNativeGesture(QNativeGestureEvent* event)
{
    event->accept();
    if (!isLaidOut())
        return;
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        setFocus(Qt::MouseFocusReason);
        _stopGlide();
        break;
    case Qt::ZoomNativeGesture:
        // Done here as well as at the gesture's beginning, so a zoom event takes the focus and
        // ends a glide even when no beginning came before it.
        setFocus(Qt::MouseFocusReason);
        _stopGlide();
        // The value is the change of scale since the last event.
        _navigator.zoomAbout(event->position(), 1.0 + event->value());
        // A value of 0.05 has gone to the navigator as the factor 1.05, and -0.05 as 0.95.
        _afterTransformChange();
        break;
    default:
        break;
    }
}

// One finger pans like a drag; two or more pinch about their centre and pan with it.
void PdfDocumentView::_handleTouch(QTouchEvent* event)
{
    event->accept();
    if (!isLaidOut())
        return;
    // Lifted fingers are left out, so the count is of those still on the screen and the list is
    // empty when the last one goes.
    QList<QPointF> points;
    for (const QEventPoint& point : event->points())
        if (point.state() != QEventPoint::Released)
            points.append(point.position());
    if (event->type() == QEvent::TouchBegin) {
        setFocus(Qt::MouseFocusReason);
        _stopGlide();
    }
    if (event->type() == QEvent::TouchCancel || points.isEmpty()) {
        // Only a single finger that lifts can start a glide. A cancelled touch, or a pinch whose
        // fingers all lift at once, just drops its state.
        if (event->type() == QEvent::TouchEnd && _fingers.count == 1)
            _endPan();
        _dragLast.reset();
        _fingers = FingerSpread();
        return;
    }

    const FingerSpread fingers = FingerSpread::of(points);
    // With fingers at x = 100 and 300 the centre is 200; lift the right one and it becomes 100, a
    // jump no finger made. Taking the new spread as the starting point keeps that jump out of the
    // pan.
    if (fingers.count != _fingers.count) {  // a finger came or went: start over from here
        _fingers = fingers;
        if (fingers.count == 1)
            _beginPan(fingers.centre);
        else
            _dragLast.reset();
        return;
    }
    // _fingers is not refreshed on this path: with one finger only its count is read, and
    // _dragLast holds the position.
    if (fingers.count == 1) {
        _panTo(fingers.centre);
        return;
    }
    const PinchStep step = PinchStep::between(_fingers, fingers);
    // The pan comes first: it brings what lay under the old centre to the new one, about which the
    // zoom then works.
    _navigator.panByPixels(step.pan);
    if (step.zoomFactor != 1.0)
        _navigator.zoomAbout(fingers.centre, step.zoomFactor);
    _fingers = fingers;
    _afterTransformChange();
}

// ---- Mouse -----------------------------------------------------------------------------

void PdfDocumentView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    _stopGlide();
    if (_focusCue.isShown(hasFocus())) {
        _focusCue.pointerPressed();
        update();
    }
    if (event->button() != Qt::LeftButton || !isLaidOut())
        return;
    _pressPosition = event->position();
    _lastPointer = event->position();
    _pressMoved = false;
    if (hitsText(event->position())) {
        // When the page's text gives no caret, the press falls through and becomes a pan.
        if (const std::optional<TextCaret> caret = _caretOrTextRequestAt(event->position())) {
            _drag = Drag::Select;
            // Only the anchor is set here. The selection itself changes once the pointer has moved
            // far enough for a drag.
            _selectionAnchor = *caret;
            return;
        }
    }
    _drag = Drag::Pan;
    _beginPan(event->position());
}

void PdfDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    _lastPointer = event->position();
    if (!event->buttons().testFlag(Qt::LeftButton) || _drag == Drag::None) {
        _updateTextCursor(event->position());
        return;
    }
    // Once set, this stays set until the next press, so a drag that returns to its start is not
    // taken for a click. With a drag distance of 10, a move of (6, 5) adds up to 11 and counts;
    // (4, 5) adds up to 9 and does not.
    if ((event->position() - _pressPosition).manhattanLength() >= QApplication::startDragDistance())
        _pressMoved = true;
    if (_drag == Drag::Pan && _pressMoved)
        _reportPanDrag(true);
    if (_drag == Drag::Select) {
        if (_pressMoved)
            _extendSelectionTo(event->position());
        return;
    }
    // Panning follows the pointer from the first move, before the drag distance is reached; only
    // the report waits for that.
    _panTo(event->position());
}

void PdfDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        if (isLaidOut() && hitsText(event->position()))
            _showSelectionMenu(event->position());
        return;
    }
    if (event->button() != Qt::LeftButton || _drag == Drag::None)
        return;
    const Drag drag = _drag;
    _drag = Drag::None;
    // A primary click clears the selection; it is kept aside for a double click that this click
    // may be the first half of.
    _selectionBeforeClick = _pressMoved ? TextSelection() : _selection;
    // Has to follow the copy into _selectionBeforeClick, or a double click would find nothing to
    // bring back.
    if (!_pressMoved)
        clearSelection();
    else if (drag == Drag::Select)
        _offerSelection();
    if (drag == Drag::Pan)
        _endPan();
    _reportPanDrag(false);
    _updateTextCursor(event->position());
}

void PdfDocumentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !isLaidOut())
        return;
    // The first click of the pair has come and gone; neither the release that follows nor a
    // drag from here is a click or a pan.
    _drag = Drag::None;
    // With no drag under way, the release that follows returns early, so it neither clears the
    // selection made here nor starts a glide.
    _dragLast.reset();
    _reportPanDrag(false);
    // Taking the kept selection also empties it, so it serves one double click only.
    const TextSelection before = std::exchange(_selectionBeforeClick, TextSelection());
    const std::optional<TextCaret> hit = _characterUnder(event->position());
    if (hit && before.containsCharacter(hit->pageIndex, hit->index)) {
        // On text that was selected: the selection stays and its menu shows.
        _setSelection(before);
        _showSelectionMenu(event->position());
    } else if (hitsText(event->position())) {
        _selectWordAt(event->position());
    }
}

// ---- Drag panning and its glide --------------------------------------------------------

void PdfDocumentView::_reportPanDrag(bool dragging)
{
    // The signal goes out only when the value changes, so focus loss, hiding, a lost grab and the
    // release may each report the end of the same drag.
    if (std::exchange(_panDragReported, dragging) != dragging)
        emit panDragChanged(dragging);
}

void PdfDocumentView::_beginPan(QPointF position)
{
    // A set _dragLast means that a pan is under way; _panTo and _endPan do nothing without it.
    _dragLast = position;
    _dragVelocity.start(_nowMs(), position);
}

void PdfDocumentView::_panTo(QPointF position)
{
    if (!_dragLast)
        return;
    // The step is measured from the last position, not from the press: going from x = 100 to 104
    // to 110 pans by 4, then by 6.
    const QPointF delta = position - *_dragLast;
    _dragLast = position;
    _dragVelocity.moveTo(_nowMs(), position);
    _navigator.panByPixels(delta);
    _afterTransformChange();
}

void PdfDocumentView::_endPan()
{
    if (!_dragLast)
        return;
    _dragLast.reset();
    // No velocity means no glide, and the view stays where the drag left it.
    if (const std::optional<QPointF> velocity = _dragVelocity.releaseVelocity(_nowMs()))
        _startGlide(*velocity);
}

void PdfDocumentView::_startGlide(QPointF velocity)
{
    if (!DragGlide::isWorthStarting(velocity))
        return;
    _glide.emplace(velocity, _nowMs());
    _glideTimer.start();
}

void PdfDocumentView::_onGlideFrame()
{
    // Guards against a frame that comes when no glide is set.
    if (!_glide)
        return;
    const QPointF travelled = _glide->step(_nowMs());
    const ViewTransform before = _navigator.transform();
    _navigator.panByPixels(travelled);
    // The comparison tells the glide whether the pan moved the view at all, which it does not when
    // the navigator is held at an edge.
    if (_glide->endsAfter(travelled, _navigator.transform() != before))
        _stopGlide();
    // Runs after the glide's last step too, so that step is also painted.
    _afterTransformChange();
}

void PdfDocumentView::_stopGlide()
{
    _glide.reset();
    if (!_glideTimer.isActive())
        return;
    // The timer stops before the pass is scheduled, so isGliding() is already false by then.
    // Callers may stop a glide that is not running; that schedules nothing.
    _glideTimer.stop();
    _scheduleRenderPass();
}
