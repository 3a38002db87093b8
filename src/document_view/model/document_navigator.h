#pragma once

#include "document_view/model/adaptation.h"
#include "document_view/model/boundary_clamping.h"
#include "document_view/model/current_page_tracker.h"
#include "document_view/model/document_layout.h"
#include "document_view/model/move_animation.h"
#include "document_view/model/view_transform.h"
#include "document_view/model/zoom_metrics.h"
#include "document_view/model/zoom_stops.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the document view stands and how it moves: layout, view size, transform, current page,
// go-to target and the running move, wired together. Time comes in as milliseconds from any fixed
// start; nothing here runs on its own, the caller advances moves with the display's frames.
class DocumentNavigator {
public:
    // Forgets the document: layout, position, current page, go-to target and any move.
    void reset();

    // A resize or a new layout is adapted to at once once the document has been displayed.
    void setViewSize(QSizeF viewSize);
    void setLayout(const DocumentLayout& layout);

    // Shows the document for the first time once it has a layout and the view a height above 0:
    // page 1 becomes current without a report, the cover zoom is set about the document origin, then
    // a page move to page 1 runs at once (it can lower the zoom). Returns true when it ran now; the
    // ready report is then due.
    bool showFirstDisplayIfReady(qint64 nowMs);

    bool hasLayout() const { return _hasLayout; }
    bool isDisplayed() const { return _displayed; }
    const DocumentLayout& layout() const { return _layout; }
    QSizeF viewSize() const { return _viewSize; }
    const ViewTransform& transform() const { return _transform; }
    double zoom() const { return _transform.zoom(); }
    QRectF visibleArea() const { return _transform.visibleArea(_viewSize); }
    ZoomMetrics metrics() const;
    ZoomStops stops() const { return ZoomStops(metrics()); }
    std::optional<int> currentPage() const { return _tracker.currentPage(); }
    std::optional<int> goToTarget() const { return _tracker.goToTarget(); }
    // The page that Page Up and Page Down count from: the go-to target, else the current page.
    int pageKeyBase() const;
    bool isMoveRunning() const { return _move.has_value(); }
    // Where the running move ends, if one runs.
    std::optional<ViewTransform> moveTarget() const;
    // The visible area where the view comes to rest: the running move's end, else where it stands.
    QRectF restingVisibleArea() const;
    // Where the spare room goes when the document is shorter than the view, as the last move left it.
    PageAnchor marginAnchor() const { return _anchor; }
    BoundaryMargins currentBoundaryMargins() const;

    // Moves: each starts at `nowMs` from the transform shown now and replaces a running move.
    // A duration of 0 shows the target at once.
    void showPage(int pageNumber, int durationMs, qint64 nowMs, std::optional<PageAnchor> anchor = std::nullopt);
    // Return the zoom stepped to.
    double stepZoomIn(int durationMs, qint64 nowMs);
    double stepZoomOut(int durationMs, qint64 nowMs);
    void applyZoom(QPointF requestedCentre, double zoom, int durationMs, qint64 nowMs);

    // Shows the running move's frame for `nowMs`; a finished page move makes its page current.
    void advance(qint64 nowMs);

    // Input that takes effect at once; each stops a running move.
    void scrollBy(QPointF documentDelta);
    void panByPixels(QPointF screenDelta);
    // Zooms about a point of the view, limited to the minimum zoom … 8.0. Returns whether it changed.
    bool zoomAbout(QPointF screenPoint, double factor);

    // True once after the current page changed in a way that is to be reported.
    bool takePageChanged();

private:
    // What a page move was asked for, so that it can be planned again when the layout changes under it.
    struct PageMoveRequest {
        int pageNumber;     // the page it ends on, 1-based
        int requestedPage;  // the number asked for
        std::optional<PageAnchor> givenAnchor;
    };

    struct RunningMove {
        MoveAnimation animation;
        qint64 startMs;
        std::optional<PageMoveRequest> page;  // set for a page move
    };

    void _startMove(const ViewTransform& target, int durationMs, qint64 nowMs,
                    std::optional<PageMoveRequest> page = std::nullopt);
    void _carryOnRunningMove(AdaptationInput input, const ViewTransform& adaptedNow);
    void _finishRunningMove();
    void _setTransformAndEvaluate(const ViewTransform& transform);
    void _evaluateCurrentPage(bool mayChangePage = true);
    void _adapt(const DocumentLayout& oldLayout, QSizeF oldViewSize, double oldMinimumZoom);
    QSizeF _documentSize() const { return _layout.documentSize(); }

    DocumentLayout _layout;
    bool _hasLayout = false;
    bool _displayed = false;
    QSizeF _viewSize;
    ViewTransform _transform;
    PageAnchor _anchor = PageAnchor::Top;
    CurrentPageTracker _tracker;
    std::optional<RunningMove> _move;
    qint64 _moveClockMs = 0;  // the time of the frame shown now
    bool _pageChanged = false;
};
