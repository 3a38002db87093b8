#pragma once

#include "document_view/document_region.h"
#include "pdf_viewer/presentation/pages/drop_overlay.h"
#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"
#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "platform/platform_services.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

class PdfViewerStateController;
class QHBoxLayout;
class QShortcut;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class SurfaceBox;
class ThemeController;

// The program's one screen: toolbar, divider, and a body holding either the empty
// state or the page sidebar beside the document region, with the drop overlay laid
// over everything while a file is dragged over the window. Rebuilds its children from
// the controller's fields after every change, coalesced to one rebuild per event-loop pass.
class PdfViewerPage : public QWidget {
    Q_OBJECT
public:
    // A page built while its controller already has a document to show (the program was
    // launched with a file) builds its toolbar and the sidebar's list after the window's first
    // frame: that frame shows page 1 with the toolbar and the sidebar as plain surfaces, and their
    // contents, whose first text costs the font set-up, follow at once after it (or after
    // kChromeFallbackMs, should the window not be painted by then). Otherwise the chrome is built
    // at once.
    static constexpr int kChromeFallbackMs = 250;

    // `platform`'s facilities outlive the page: its document view copies to the clipboard and
    // opens the failure display's link, the website commands open through the URL opener, and
    // the exit command goes to the quitter.
    PdfViewerPage(PdfViewerStateController& controller, ThemeController& theme, DocumentEngine& engine,
                  const PlatformServices& platform, QWidget* parent = nullptr);
    ~PdfViewerPage() override;

    PdfViewerStateController& controller() const { return _controller; }
    // The size of the document view in a page of `pageSize` showing a document, with or
    // without the sidebar.
    static QSize documentViewSizeIn(QSize pageSize, bool sidebarVisible);
    // How many rebuilds have run; lets tests see that notifications were coalesced.
    int rebuildCount() const { return _rebuildCount; }

    // Null while the chrome waits for the first frame.
    PdfToolbar* toolbar() const { return _toolbar; }
    bool isChromePending() const { return _chromePending; }
    PdfEmptyState* emptyState() const { return _emptyState; }
    PdfSidebar* sidebar() const { return _sidebar; }
    DocumentRegion* documentRegion() const { return _documentRegion; }
    // Null until the first drag over the window.
    DropOverlay* dropOverlay() const { return _dropOverlay; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Tests reach the page's own commands through this seam (tests/support).
    friend class PdfViewerPageTestSeam;

    void _showAboutDialog();
    QFuture<void> _launchWebsite();
    void _exitApp();
    void _showContextMenu(QPoint windowPosition);
    void _onStateChanged();
    void _rebuild();
    void _bindShortcuts();
    void _rebuildBody(bool dark);
    void _onFocusChanged(QWidget* old, QWidget* now);
    void _takeBackFocus();
    void _returnFocusFromPageField();
    void _completeChrome();
    void _orderFocusChain();

    PdfViewerStateController& _controller;
    DocumentEngine& _engine;
    ThemeController& _theme;
    PlatformServices _platform;
    PdfToolbar* _toolbar = nullptr;
    // Stands in the toolbar's place, in its colour, while the chrome is pending.
    SurfaceBox* _toolbarStandIn = nullptr;
    QVBoxLayout* _column = nullptr;
    bool _chromePending = false;
    bool _chromeScheduled = false;
    QTimer* _chromeFallback = nullptr;
    QWidget* _divider = nullptr;
    QWidget* _body = nullptr;
    QStackedLayout* _bodyStack = nullptr;
    QWidget* _documentRow = nullptr;
    QHBoxLayout* _documentRowLayout = nullptr;
    QPointer<PdfEmptyState> _emptyState;
    QPointer<PdfSidebar> _sidebar;
    QPointer<DocumentRegion> _documentRegion;
    DropOverlay* _dropOverlay = nullptr;
    bool _rebuildScheduled = false;
    bool _focusTakenOnce = false;
    // Where the focus was before the page field took it.
    QPointer<QWidget> _focusBeforePageField;
    int _rebuildCount = 0;
};
