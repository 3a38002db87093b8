#pragma once

#include "document_view/model/document_navigator.h"
#include "document_view/model/image_budget.h"
#include "document_view/model/page_part_plan.h"
#include "document_view/page_image_cache.h"
#include "engine/api/document_engine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>

// What the scheduler needs to know of the view beyond where it stands.
struct RenderConditions {
    double devicePixelRatio = 1.0;
    bool settled = true;  // no move or glide under way, so sharp images are worth making
};

// Decides which page images to make, in which order, what to cancel and what to release, and
// holds the images; the view only paints what is here. Where the view stands comes from its
// navigator, renders from the engine.
//
// Every page meeting the cache area gets a preview, the whole page at a fixed resolution, one
// render at a time, pages in view first; until its preview is there, a page in view shows an image
// of its visible part at the screen's resolution, which takes the engine less time. A page whose preview no longer fits (its size or scale changed) gets a new one
// once 20 ms have passed without a pass asking for it. When the preview is too coarse for zoom ×
// device pixel ratio and the view is settled, the visible part of the page is rendered sharp as
// well; a newer request for a page cancels its pending one. Pages leaving the cache area lose their
// pending renders. The images stay within the byte budget: where the previews of the whole cache
// area would not fit, pages in view keep theirs first, then the pages nearest the current one, and
// the others have none until they come nearer (a page in view without one shows its image of what
// shows); images are released, those out of the cache area and farthest from the current page
// first, to make room.
//
// While a move runs (a page move or a zoom step), only the pages that will show where it ends
// are drawn, previews only and as urgently as pages in view, once they meet the cache area: a
// jump far into the document draws nothing of the pages it passes, and the pages left behind
// give up their renders as it starts (those around where it ends keep theirs). An image of what
// shows already being drawn is not asked for again.
//
// Runs on the UI thread; results arriving for a cancelled request or an earlier document are
// dropped.
class RenderScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kPreviewWaitMs = 20;
    using Clock = std::function<qint64()>;

    RenderScheduler(DocumentEngine& engine, const DocumentNavigator& navigator,
                    std::function<RenderConditions()> conditions, Clock clock, QObject* parent = nullptr);
    ~RenderScheduler() override;

    // Renders for `document` from now on (null: for none); earlier images and requests are dropped.
    void setDocument(PdfDocumentRef document);
    // Renders for `document`, the file shown as it is after it changed on disk, from now on: the
    // images held stay on screen until new ones replace them; earlier requests are dropped.
    void replaceDocument(PdfDocumentRef document);

    // Asks for a pass once the current event has been handled; call after anything that moved or
    // changed the view. Passes asked for together run once.
    void schedulePass();
    // A pass now, as a change asks for one.
    void runPass() { _runPass(false); }
    // A pass now, as the preview wait's timer runs it.
    void runWaitPass() { _runPass(true); }

    // The layout changed from `before` to the navigator's: pages whose size changed are drawn
    // again. A page that only moved keeps its images, which are placed relative to the page.
    void layoutChanged(const DocumentLayout& before);

    // Takes an image of part of page 1 made before the view asked for it (at the program's
    // launch) as that page's image of its visible part. Call after setDocument and after the
    // layout that holds the page, as a change of the page's size releases it.
    void adoptFirstPageImage(const PdfFirstPageImage& first);
    // The same for a draw of that part still under way: its image is taken when it comes, and a
    // request for exactly that part meanwhile waits for it rather than asking the engine again.
    void adoptFirstPageDraw(const PdfPagePart& part, const QFuture<QImage>& image);

    // Passes wait until releasePasses(), or kPassHoldMs at most on the clock: while the view draws its first
    // frame with an adopted image, more work on the engine would only take the processor from it.
    void holdPasses();
    void releasePasses();
    bool arePassesHeld() const { return _holdTimer.isActive(); }
    static constexpr int kPassHoldMs = 100;

    const PageImageCache& images() const { return _images; }
    // True while nothing is asked of the engine and no pass is due: the images are all that the
    // view wants where it stands, until it moves or the document changes.
    bool isIdle() const;
    // The most the images have held together since the document was set.
    qint64 peakBytes() const { return _peakBytes; }

signals:
    // An image arrived or was released.
    void imagesChanged();
    // A page's preview arrived.
    void previewArrived(int pageIndex);
    // A pass has looked at every page.
    void passFinished();

private:
    // `waitOver` is true when the preview wait's own timer runs the pass: only then do pages whose
    // wait has passed get their new preview; any other pass restarts their wait.
    void _runPass(bool waitOver);
    struct RenderArea {
        QRectF cache;
        // While a move runs: the visible area where it ends, and the cache area there.
        std::optional<QRectF> restingView;
        std::optional<QRectF> restingCache;
        bool keeps(const QRectF& pageRect) const;    // its pending renders stay
        bool asksFor(const QRectF& pageRect) const;  // it is drawn now
    };
    RenderArea _renderArea() const;
    bool _isUrgent(const QRectF& pageRect) const;
    QSet<int> _previewPlan(const DocumentLayout::PageSpan& span, const RenderArea& area, const QRectF& visible,
                           double sharpScale) const;
    void _withholdPreview(int pageIndex);
    int _currentPageIndex() const;
    bool _hasPreview(int pageIndex) const;
    void _dropPartialOncePreviewed(int pageIndex);
    void _cancelPending(int pageIndex);
    void _askForPreview(int pageIndex, QSizeF pageSize, bool waitOver, qint64 now, std::optional<qint64>& nextDue);
    void _queuePreview(int pageIndex);
    void _startNextPreview();
    qsizetype _nextPreviewPosition() const;
    void _onPreview(int pageIndex, const PdfCancelFlag& flag, double scale, QSizeF pageSize, const QImage& image);
    void _onPreviewFailed(int pageIndex, const PdfCancelFlag& flag);
    void _dropStaleImages(int pageIndex);
    void _requestPartial(int pageIndex, const QRectF& visiblePart, double scale);
    void _onPartial(int pageIndex, const PdfCancelFlag& flag, const PagePartPlan& plan, const QImage& image);
    void _holdPartial(PageImages& images, const PagePartPlan& plan, const QImage& image);
    void _onHoldTimeout();
    void _keepWithinBudget();
    void _release(const HeldPageImage& image);
    void _noteArrival();
    QFuture<QImage> _takeFirstPageDraw(const PagePartPlan& plan);

    DocumentEngine& _engine;
    const DocumentNavigator& _navigator;
    std::function<RenderConditions()> _conditions;
    Clock _clock;

    PdfDocumentRef _document;
    quint64 _generation = 0;  // raised with every document, so late results are dropped
    struct FirstPageDraw {
        PdfPagePart part;
        QFuture<QImage> image;
    };
    std::optional<FirstPageDraw> _firstPageDraw;  // adopted while under way, not yet asked for
    PageImageCache _images;
    QList<int> _previewQueue;
    std::optional<int> _previewInFlight;  // the page whose preview the engine is drawing
    QHash<int, qint64> _previewDueAtMs;
    QSet<int> _previewAllowed;  // pages the last pass kept a preview for
    QTimer _passTimer;
    QTimer _previewWaitTimer;
    QTimer _holdTimer;
    bool _passWanted = false;  // a pass was asked for while passes were held
    qint64 _heldSinceMs = 0;
    qint64 _peakBytes = 0;
};
