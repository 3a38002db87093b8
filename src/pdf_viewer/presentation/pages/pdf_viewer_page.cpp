#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/drop_overlay.h"
#include "pdf_viewer/presentation/pages/pdf_context_menu.h"
#include "pdf_viewer/presentation/pages/view_handle_attachment.h"
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_about_dialog.h"
#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"
#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "platform/application_quitter.h"
#include "platform/dropped_files.h"
#include "platform/native_path.h"
#include "platform/website_launcher.h"
#include "theme/divider_line.h"
#include "theme/surface_box.h"
#include "theme/theme_controller.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

PdfViewerPage::PdfViewerPage(PdfViewerStateController& controller, ThemeController& theme, DocumentEngine& engine,
                             const PlatformServices& platform, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _engine(engine),
      _theme(theme),
      _platform(platform),
      _chromePending(controller.filePath().has_value())
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    if (_chromePending) {
        _toolbarStandIn = new SurfaceBox(this);
        _toolbarStandIn->setCornerRadius(0);
        _toolbarStandIn->setFixedHeight(PdfToolbar::kHeight);
        _column->addWidget(_toolbarStandIn);
        _chromeFallback = new QTimer(this);
        _chromeFallback->setSingleShot(true);
        connect(_chromeFallback, &QTimer::timeout, this, &PdfViewerPage::_completeChrome);
        _chromeFallback->start(kChromeFallbackMs);
    } else {
        _toolbar = new PdfToolbar(this);
        _column->addWidget(_toolbar);
    }
    _divider = new DividerLine(Qt::Horizontal, -1, this);
    _column->addWidget(_divider);

    _body = new QWidget(this);
    _bodyStack = new QStackedLayout(_body);
    _documentRow = new QWidget(_body);
    _documentRowLayout = new QHBoxLayout(_documentRow);
    _documentRowLayout->setContentsMargins(0, 0, 0, 0);
    _documentRowLayout->setSpacing(0);
    _bodyStack->addWidget(_documentRow);
    _column->addWidget(_body, 1);

    _bindShortcuts();
    connect(&_controller, &PdfViewerStateController::changed, this, &PdfViewerPage::_onStateChanged);
    connect(&_theme, &ThemeController::themeChanged, this, &PdfViewerPage::_onStateChanged);
    connect(qApp, &QApplication::focusChanged, this, &PdfViewerPage::_onFocusChanged);
    _rebuild();
}

// Has to agree with the layout built by the constructor and rebuildBody: anything added there
// above or beside the document must be subtracted here too.
QSize PdfViewerPage::documentViewSizeIn(QSize pageSize, bool sidebarVisible)
{
    // The toolbar and the divider under it above; the sidebar to the left.
    return QSize(pageSize.width() - (sidebarVisible ? PdfSidebar::kWidth : 0),
                 pageSize.height() - PdfToolbar::kHeight - DividerLine::kThickness);
}

PdfViewerPage::~PdfViewerPage()
{
    // This runs before the base class deletes the children, so a changed() emitted while they go
    // finds no page.
    disconnect(&_controller, nullptr, this, nullptr);
    // Deleting the children below clears their focus, and that signal must not reach a
    // page that is already half gone.
    disconnect(qApp, nullptr, this, nullptr);
}

void PdfViewerPage::_bindShortcuts()
{
    struct Binding {
        QKeySequence keys;
        void (PdfViewerStateController::*command)();
    };
    const Binding bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_W), &PdfViewerStateController::closePdf},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &PdfViewerStateController::zoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), &PdfViewerStateController::zoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_0), &PdfViewerStateController::resetZoom},
        {QKeySequence(Qt::Key_H), &PdfViewerStateController::toggleHandTool},
        {QKeySequence(Qt::CTRL | Qt::Key_B), &PdfViewerStateController::toggleSidebar},
    };
    auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { _controller.pickFile(); });
    for (const Binding& binding : bindings)
        bind(binding.keys, [this, command = binding.command] { (_controller.*command)(); });
}

void PdfViewerPage::_onStateChanged()
{
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &PdfViewerPage::_rebuild, Qt::QueuedConnection);
}

void PdfViewerPage::_rebuild()
{
    _rebuildScheduled = false;
    ++_rebuildCount;
    const Theme& theme = _theme.current();
    const bool dark = _theme.isDark();

    PdfToolbarInputs toolbarInputs;
    // Bytes of the name that are not valid UTF-8 show as replacement characters.
    if (const std::optional<QString> fileName = _controller.fileName())
        toolbarInputs.fileName = displayablePath(*fileName);
    toolbarInputs.isSidebarVisible = _controller.isSidebarVisible();
    toolbarInputs.isHandToolActive = _controller.isHandToolActive();
    toolbarInputs.zoomLevel = _controller.zoomLevel();
    toolbarInputs.currentPage = _controller.currentPage();
    toolbarInputs.pageCount = _controller.pageCount();

    PdfToolbarCallbacks callbacks;
    callbacks.onToggleSidebar = [this] { _controller.toggleSidebar(); };
    callbacks.onOpen = [this] { _controller.pickFile(); };
    callbacks.onResetZoom = [this] { _controller.resetZoom(); };
    callbacks.onToggleHandTool = [this] { _controller.toggleHandTool(); };
    callbacks.onZoomOut = [this] { _controller.zoomOut(); };
    callbacks.onZoomIn = [this] { _controller.zoomIn(); };
    callbacks.onPageSubmitted = [this](qint64 page) {
        _controller.goToPage(page);
        _returnFocusFromPageField();
    };
    callbacks.onClose = [this] { _controller.closePdf(); };
    callbacks.onAbout = [this] { _showAboutDialog(); };
    callbacks.onWebsite = [this] { _launchWebsite(); };
    callbacks.onExit = [this] { _exitApp(); };
    if (_toolbar)
        _toolbar->rebuild(toolbarInputs, callbacks, theme);
    else
        _toolbarStandIn->setFill(PdfToolbar::backgroundFor(theme));

    static_cast<DividerLine*>(_divider)->setColor(theme.dividerColor());
    _rebuildBody(dark);

    // Built at the first drag: a window that is never dragged onto does not pay for it.
    if (_controller.isDragging() && !_dropOverlay)
        _dropOverlay = new DropOverlay(this);
    if (_dropOverlay) {
        _dropOverlay->setGeometry(rect());
        _dropOverlay->setVisible(_controller.isDragging());
    }
    if (_controller.isDragging()) {
        _dropOverlay->rebuild(theme);
        _dropOverlay->raise();
    }
    update();
}

void PdfViewerPage::_rebuildBody(bool dark)
{
    const Theme& theme = _theme.current();
    const bool documentOpen = _controller.filePath().has_value();

    if (!documentOpen) {
        delete _sidebar;
        delete _documentRegion;
        if (!_emptyState) {
            _emptyState = new PdfEmptyState(_body);
            _bodyStack->addWidget(_emptyState);
            _orderFocusChain();
        }
        _emptyState->rebuild([this] { _controller.pickFile(); }, theme);
        _bodyStack->setCurrentWidget(_emptyState);
        return;
    }

    delete _emptyState;
    const bool showSidebar = _controller.isSidebarVisible();
    if (showSidebar && !_sidebar) {
        _sidebar = new PdfSidebar(_documentRow);
        _sidebar->setContentsVisible(!_chromePending);
        _documentRowLayout->insertWidget(0, _sidebar);
        _sidebar->show();
        _orderFocusChain();
    } else if (!showSidebar && _sidebar) {
        delete _sidebar;
    }
    if (_sidebar) {
        PdfSidebarInputs sidebarInputs{_controller.pageCount(), _controller.currentPage()};
        _sidebar->rebuild(
            sidebarInputs, [this](qint64 page) { _controller.goToPage(page); }, theme);
    }

    if (!_documentRegion) {
        _documentRegion = new DocumentRegion(_engine, _platform.clipboard, _platform.urlOpener, _documentRow);
        // The controller's handle drives the view while it holds a document.
        attachToHandleWhileOpen(_controller.viewHandle(), *_documentRegion->view());
        _documentRowLayout->addWidget(_documentRegion, 1);
        _documentRegion->show();
        _orderFocusChain();
    }
    DocumentRegionInputs regionInputs;
    regionInputs.filePath = *_controller.filePath();
    regionInputs.openGeneration = _controller.openGeneration();
    regionInputs.isHandToolActive = _controller.isHandToolActive();
    regionInputs.isPanDragging = _controller.isPanDragging();
    regionInputs.isDark = dark;

    DocumentRegionCallbacks regionCallbacks;
    regionCallbacks.onZoomIn = [this] { _controller.zoomIn(); };
    regionCallbacks.onZoomOut = [this] { _controller.zoomOut(); };
    regionCallbacks.onResetZoom = [this] { _controller.resetZoom(); };
    regionCallbacks.onPanDragging = [this](bool value) { _controller.setPanDragging(value); };
    regionCallbacks.onContextMenu = [this](QPoint position) { _showContextMenu(position); };
    regionCallbacks.onReady = [this](qint64 count, double zoom) { _controller.updatePageCount(count, zoom); };
    regionCallbacks.onPageChanged = [this](qint64 page) { _controller.updateCurrentPage(page); };
    _documentRegion->rebuild(regionInputs, regionCallbacks, theme);
    _bodyStack->setCurrentWidget(_documentRow);
    // Settle the row now, so the document view sees its new width in this same pass.
    _documentRowLayout->activate();
}

void PdfViewerPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), _theme.current().pageBackground);
    // Queued behind the frame being painted, so that the chrome is built once it is shown.
    if (_chromePending && !std::exchange(_chromeScheduled, true))
        QTimer::singleShot(0, this, &PdfViewerPage::_completeChrome);
}

void PdfViewerPage::_completeChrome()
{
    if (!std::exchange(_chromePending, false))
        return;
    delete std::exchange(_chromeFallback, nullptr);
    _toolbar = new PdfToolbar(this);
    delete _column->replaceWidget(_toolbarStandIn, _toolbar);
    delete std::exchange(_toolbarStandIn, nullptr);
    _toolbar->show();
    _orderFocusChain();
    if (_sidebar)
        _sidebar->setContentsVisible(true);
    _rebuild();
}

namespace {

// The widgets inside `part` that Tab stops at, in their order in the chain.
QList<QWidget*> tabStopsIn(QWidget* part)
{
    QList<QWidget*> stops;
    if (part->focusPolicy() & Qt::TabFocus)
        stops << part;
    for (QWidget* widget = part->nextInFocusChain(); widget != part; widget = widget->nextInFocusChain()) {
        if (part->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            stops << widget;
    }
    return stops;
}

}  // namespace

// Tab goes from the page through the toolbar's controls, the sidebar's list and the document
// view (with what it shows), or the empty state, as they stand from left to right and top to
// bottom. The chain follows the order the widgets were made in, and the toolbar may come after
// the document (built after the first frame), or the sidebar after the view (hidden and shown
// again); so the chain is put in order whenever one of them is made.
void PdfViewerPage::_orderFocusChain()
{
    QWidget* previous = this;
    for (QWidget* part : {static_cast<QWidget*>(_toolbar), static_cast<QWidget*>(_sidebar),
                          static_cast<QWidget*>(_documentRegion), static_cast<QWidget*>(_emptyState)}) {
        if (!part)
            continue;
        for (QWidget* widget : tabStopsIn(part)) {
            QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

void PdfViewerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size is set by hand.
    if (_dropOverlay)
        _dropOverlay->setGeometry(rect());
}

void PdfViewerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; later ones leave it where it is.
    if (!_focusTakenOnce) {
        _focusTakenOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}

// The shortcuts answer only while the focus is in the page. A focused child that is deleted
// (a closed or replaced document) leaves the window with no focus at all, and one that is
// hidden passes it to whatever comes next in the tab chain; either way the page takes the
// focus back, once the change that removed the child has run to its end.
void PdfViewerPage::_onFocusChanged(QWidget* old, QWidget* now)
{
    if (_toolbar && now == _toolbar->pageField() && old && old != now)
        _focusBeforePageField = old;
    if (!old || old == this || !isAncestorOf(old))
        return;
    if (now && old->isVisible())
        return;  // moved on by the user, or to a menu or dialog
    QMetaObject::invokeMethod(this, &PdfViewerPage::_takeBackFocus, Qt::QueuedConnection);
}

// A page number typed and submitted: the keys go back to reading at once, to the document
// view when it had the focus before the field took it, else to the page and its shortcuts.
void PdfViewerPage::_returnFocusFromPageField()
{
    if (!_toolbar || !_toolbar->pageField()->hasFocus())
        return;
    QWidget* view = _documentRegion ? _documentRegion->view() : nullptr;
    if (view && _focusBeforePageField == view && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void PdfViewerPage::_takeBackFocus()
{
    const QWidget* focused = QApplication::focusWidget();
    if (isVisible() && isActiveWindow() && (!focused || isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
}

void PdfViewerPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Any payload is accepted here, so the overlay shows for whatever is dragged;
    // whether a drop opens anything is decided by loadPdf.
    event->acceptProposedAction();
    _controller.setDragging(true);
}

void PdfViewerPage::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    _controller.setDragging(false);
}

void PdfViewerPage::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    _controller.setDragging(false);
    const QStringList files = event->mimeData() ? droppedLocalFiles(*event->mimeData()) : QStringList();
    if (!files.isEmpty())
        _controller.loadPdf(files.constFirst());
}

void PdfViewerPage::_showAboutDialog()
{
    showPdfAboutDialog(this, _theme, _platform.urlOpener);
}

QFuture<void> PdfViewerPage::_launchWebsite()
{
    return launchWebsite(_platform.urlOpener, makerWebsiteAddress());
}

void PdfViewerPage::_exitApp()
{
    _platform.quitter.quitApplication();
}

void PdfViewerPage::_showContextMenu(QPoint windowPosition)
{
    // The about row holds the page weakly and does nothing if the page has gone by the time it is
    // chosen.
    QPointer<PdfViewerPage> page(this);
    showPdfContextMenu(this, windowPosition, _controller, _theme.current(), [page] {
        if (page)
            page->_showAboutDialog();
    });
}
