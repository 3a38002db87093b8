#include "document_view/document_region.h"

#include "document_view/pdf_document_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

DocumentRegion::DocumentRegion(DocumentEngine& engine, Clipboard& clipboard, UrlOpener& urlOpener, QWidget* parent)
    : QWidget(parent),
      _view(new PdfDocumentView(engine, clipboard, urlOpener, this))
{
    _view->installEventFilter(this);
    _view->setGeometry(rect());
    // The view tells a pan from a selection; the hand mode shows a closed hand while it pans.
    connect(_view, &PdfDocumentView::panDragChanged, this, [this](bool dragging) {
        if (_inputs.isHandToolActive && _callbacks.onPanDragging)
            _callbacks.onPanDragging(dragging);
    });
}

DocumentRegion::~DocumentRegion() = default;

Qt::CursorShape DocumentRegion::cursorFor(bool handToolActive, bool panDragging)
{
    if (!handToolActive)
        return Qt::ArrowCursor;
    return panDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
}

void DocumentRegion::rebuild(const DocumentRegionInputs& inputs, const DocumentRegionCallbacks& callbacks,
                             const Theme& theme)
{
    _inputs = inputs;
    _callbacks = callbacks;
    _dark = theme.isDark;
    // Set on the region; the view shows it too as long as it has no cursor of its own.
    setCursor(cursorFor(inputs.isHandToolActive, inputs.isPanDragging));
    _view->setTheme(theme);
    // The callbacks go in before the document, so that an open started by the next call reports to
    // the new ones.
    _view->setReportCallbacks(callbacks.onReady, callbacks.onPageChanged);
    _view->setDocument(inputs.filePath, inputs.openGeneration);
    update();
}

void DocumentRegion::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(_dark ? 0xFF141414 : 0xFFE2E2E5));
}

void DocumentRegion::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _view->setGeometry(rect());
}

bool DocumentRegion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _view)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        _handleWheel(*static_cast<QWheelEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        _handleMouse(event);
        break;
    default:
        break;
    }
    return false;  // the view handles every event by its own rules as well
}

void DocumentRegion::_handleWheel(const QWheelEvent& event)
{
    if (!event.modifiers().testFlag(Qt::ControlModifier))
        return;
    // Qt counts a wheel turned away from the user as a positive delta.
    const int vertical = event.angleDelta().y();
    const std::function<void()> zoom = vertical > 0   ? _callbacks.onZoomIn
                                       : vertical < 0 ? _callbacks.onZoomOut
                                                      : std::function<void()>();
    // The view scrolls for the same event; the zoom step starts once it has, so that
    // scroll does not cut the step's move short.
    if (zoom)
        QMetaObject::invokeMethod(this, zoom, Qt::QueuedConnection);
}

void DocumentRegion::_handleMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF position = mouse->position();
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton && !_view->hitsText(position) && _callbacks.onResetZoom)
            _callbacks.onResetZoom();
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::RightButton && !_view->hitsText(position) && _callbacks.onContextMenu) {
            _callbacks.onContextMenu(_view->mapTo(window(), position.toPoint()));
        }
        break;
    default:
        break;
    }
}
