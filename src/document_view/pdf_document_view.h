#pragma once

#include "document_view/document_view_target.h"
#include "document_view/failure_display.h"
#include "document_view/model/document_navigator.h"
#include "document_view/model/drag_glide.h"
#include "document_view/model/touch_pinch.h"
#include "document_view/opened_document.h"
#include "document_view/page_text_store.h"
#include "document_view/render_scheduler.h"
#include "document_view/text_read_rule.h"
#include "document_view/text_selection.h"
#include "document_view/view_key_action.h"
#include "engine/api/document_engine.h"
#include "theme/focus_ring.h"
#include "theme/theme.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class QNativeGestureEvent;
class QTouchEvent;
class UrlOpener;

// Shows one PDF file as a continuously scrolling, zoomable column of pages. All PDF work
// happens in the engine's helper process; the render scheduler decides which page images to
// make and this widget paints what has arrived: a white page with its shadow first, then an
// image of the visible part at screen resolution, a preview of every page near the visible
// area, and a sharp image of the visible part when the preview is too coarse.
//
// The view takes the keyboard focus when it is clicked, dragged, pinched or scrolled with a
// trackpad, or reached with Tab; while it has it, its page, zoom, arrow, select-all and copy keys
// come before the page's shortcuts. Focus that came with Tab shows the focus ring along the
// view's edges until the pointer is used on it. A drag that starts on text selects it; any other
// drag pans and glides on.
//
// The view watches its file. Once the file has been rewritten or replaced on disk and has
// settled, the view shows it as it is now: in place of the document shown, where the view stands
// (clamped to the new layout), painting the images it has until the new ones arrive. A version
// that does not open leaves the document shown where it is, and the view keeps watching; only a
// file that has stayed unopenable for FileChangeRule::kUnopenableGraceMs after its last change
// shows the failure display, and a version that opens after that comes back where the reader
// stood. A deleted file stays shown.
//
// Whoever drives the view from outside (showPage, the zoom steps, applyZoom) does so between
// documentOpened() and documentReleased().
class PdfDocumentView : public QWidget, public DocumentViewTarget {
    Q_OBJECT
public:
    using State = OpenedDocument::State;

    static constexpr QRgb kBackground = 0xFF9E9E9E;
    static constexpr int kHandleMoveMs = 200;
    static constexpr int kKeyMoveMs = 100;
    // The selection's colour when no theme has given one.
    static constexpr QRgb kFallbackSelectionColor = 0x80808080;

    // Copies go to `clipboard`; the failure display's link opens through `urlOpener`. Both
    // outlive the view.
    PdfDocumentView(DocumentEngine& engine, Clipboard& clipboard, UrlOpener& urlOpener, QWidget* parent = nullptr);
    ~PdfDocumentView() override;

    // Opens `path` unless it is already shown under the same generation.
    void setDocument(const QString& path, quint64 openGeneration);
    // Takes an image of a part of page 1 drawn for this view before it asked for one (at
    // launch), unless it has page 1's part already.
    void adoptFirstPageImage(const PdfFirstPageImage& first);
    // Page 1's part drawn at the launch, maybe still under way: taken when it comes (once the
    // document has opened, when it is still opening), and not drawn again meanwhile.
    void adoptFirstPageDraw(const PdfPagePart& part, const QFuture<QImage>& image);
    bool hasFirstPageImage() const;
    void setReportCallbacks(std::function<void(qint64 pageCount, double zoom)> onReady,
                            std::function<void(qint64 pageNumber)> onPageChanged);
    // Replaces the failure display (nullptr brings the built-in one back).
    void setFailureDisplayBuilder(FailureDisplayBuilder builder);

    // The selection colour and the look of the selection menu.
    void setTheme(const Theme& theme);

    // Whether a point of the view lies on a character of a page (within 3 units of its box).
    // Pages whose text has not been read yet have none.
    bool hitsText(QPointF viewPosition) const;

    const TextSelection& selection() const { return _selection; }
    void selectAll();
    void clearSelection();
    // Puts the selected text on the clipboard once the text of every page it covers has been
    // read, unless the document forbids copying. Nothing selected copies empty text.
    void copySelection();
    // False once the document's permission word is known to forbid copying, or known to be
    // unreadable.
    bool isCopyAllowed() const;
    // Page `pageIndex`'s text (0-based), or nullptr while it has not been read.
    const PdfPageText* pageText(int pageIndex) const;
    // The text of the pages in view, read so far, in page order; pages apart by a line break.
    QString visibleText() const;
    // The pages in view whose text is known, with where each starts in visibleText().
    QList<QPair<int, int>> visibleTextPages() const;
    // Reads the text of the pages in view now rather than once the view has rested on them, as
    // an assistive tool asking for it wants.
    void readVisibleTextNow();
    bool isGliding() const { return _glideTimer.isActive(); }
    // Whether the focus ring shows: the view has the focus, and the keyboard gave it.
    bool showsFocusRing() const { return _focusCue.isShown(hasFocus()); }

    // The watch on the file shown (tests look at the file through it when they choose).
    FileWatch& fileWatch() { return _opened.fileWatch(); }

    State state() const { return _opened.state(); }
    QString path() const { return _opened.path(); }
    QString failureText() const;
    QWidget* failureWidget() const { return _failureWidget; }
    const DocumentNavigator& navigator() const { return _navigator; }
    int pageCount() const { return _opened.pageCount(); }
    const PageImageCache& images() const { return _scheduler.images(); }
    qint64 peakImageBytes() const { return _scheduler.peakBytes(); }
    // True once no more page sizes will come for the document shown.
    bool arePageSizesSettled() const { return _opened.arePageSizesSettled(); }

    // True once the open document has been laid out at least once.
    bool isLaidOut() const override;
    // Moves asked for from outside the view: each starts a move of kHandleMoveMs and returns
    // at once; the zoom steps answer the zoom they move to.
    void showPage(qint64 pageNumber) override;
    double stepZoomIn() override;
    double stepZoomOut() override;
    void applyZoom(QPointF centre, double factor) override;

signals:
    // A document has opened: the moves above act on it from now on.
    void documentOpened();
    // The open of the file set last has ended: opened (after documentOpened) or failed.
    void openFinished();
    // The view lets go of its document: it starts loading another file, or it goes away.
    void documentReleased();
    // The user starts dragging the document with the pointer (a pan past the drag distance), or
    // stops: the button released, the drag cancelled.
    void panDragChanged(bool dragging);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Tests hold the view's time still and watch its renders through this seam (tests/support).
    friend class PdfDocumentViewTestSeam;

    void _forgetDocument();
    void _onOpened(State left);
    void _onFailed(State left);
    void _showNewVersion(int oldPageCount);
    void _failAfterChange();
    void _returnToPlace();
    void _showFailure(const QString& text);
    void _onPageSizesRead();
    void _applyLayout();
    void _tryFirstDisplay();

    // After anything that moved the view: repaint, keep frames coming while a move runs,
    // queue the page-changed report and refresh the render requests.
    void _afterTransformChange();
    void _giveUpTextReadsLeftBehind();
    void _onFrame();
    // The ready report, when due, then the page-changed report.
    void _queueReports();
    void _sendQueuedReports();

    RenderConditions _renderConditions() const;
    void _scheduleRenderPass();
    // After a render pass and when the view may have rested long enough on its pages.
    void _readTextOfPagesInView();
    // Reads the page texts `demand` and the rest on the pages in view call for (text_read_rule.h).
    void _readPageTexts(TextReadDemand demand);

    // Input.
    bool _claimsKey(const QKeyEvent& event) const;
    void _perform(ViewKeyAction action);
    void _handleNativeGesture(QNativeGestureEvent* event);
    void _handleTouch(QTouchEvent* event);
    void _beginPan(QPointF position);
    void _panTo(QPointF position);
    void _endPan();
    void _reportPanDrag(bool dragging);

    // Text and selection.
    void _onPageTextArrived();
    // The page under a view position (within the slop), or the nearest one along the column.
    std::optional<int> _pageAt(QPointF viewPosition, bool nearest) const;
    // The caret at a view position; none while that page's text is not read yet, which it
    // then asks for.
    std::optional<TextCaret> _caretOrTextRequestAt(QPointF viewPosition);
    std::optional<TextCaret> _characterUnder(QPointF viewPosition) const;
    void _setSelection(const TextSelection& selection);
    void _extendSelectionTo(QPointF viewPosition);
    void _selectWordAt(QPointF viewPosition);
    void _offerSelection();
    void _showSelectionMenu(QPointF viewPosition);
    void _updateTextCursor(QPointF viewPosition);
    void _paintPages(QPainter& painter) const;
    void _paintSelection(QPainter& painter, int pageIndex, const QRectF& pageOnScreen) const;

    void _startGlide(QPointF velocity);
    void _onGlideFrame();
    void _stopGlide();

    qint64 _nowMs() const { return _steppedClock ? _steppedClock() : _clock.elapsed(); }

    quint64 _openGeneration = 0;  // of the file set last (setDocument)
    // Where the reader stood in the last version that opened, kept while the failure display
    // shows after a change.
    std::optional<DocumentNavigator> _placeBeforeFailure;
    struct FirstPageDraw {
        PdfPagePart part;
        QFuture<QImage> image;
    };
    std::optional<FirstPageDraw> _firstPageDrawDue;  // adopted while the document still opened
    QPointer<QWidget> _failureWidget;
    FailureDisplayBuilder _failureBuilder;

    DocumentNavigator _navigator;
    UrlOpener& _urlOpener;
    QElapsedTimer _clock;
    std::function<qint64()> _steppedClock;  // in place of _clock, in tests
    OpenedDocument _opened;
    RenderScheduler _scheduler;
    PageTextStore _texts;
    TextReadRest _textReadRest;
    QTimer _textReadTimer;  // comes back when the rest on the pages in view may be long enough
    QTimer _frameTimer;
    bool _readyReportDue = false;
    bool _reportQueued = false;
    bool _pageChangeDue = false;
    std::optional<int> _reportedPage;  // the page the controller was last told of
    std::function<void(qint64, double)> _onReady;
    std::function<void(qint64)> _onPageChanged;

    // Keys whose press the view handled, so that their release is taken too.
    QSet<int> _keysDown;
    KeyboardFocusCue _focusCue;

    // What the left button does from its press to its release.
    enum class Drag { None, Pan, Select };
    Drag _drag = Drag::None;
    bool _panDragReported = false;
    QPointF _pressPosition;
    bool _pressMoved = false;
    TextCaret _selectionAnchor;
    QPointF _lastPointer;

    // The fingers on the screen at the last touch event.
    FingerSpread _fingers;

    // The text selection, and the one a primary click just cleared.
    TextSelection _selection;
    TextSelection _selectionBeforeClick;
    QColor _selectionColor = QColor::fromRgba(kFallbackSelectionColor);
    Theme _theme = Theme::light();

    // Drag panning with its glide after release.
    std::optional<QPointF> _dragLast;
    DragVelocity _dragVelocity;
    std::optional<DragGlide> _glide;
    QTimer _glideTimer;
};
