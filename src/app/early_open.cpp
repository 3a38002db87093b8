#include "app/early_open.h"

#include "document_view/model/page_part_plan.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

namespace {
// Only what the controller would take: another name would open nothing.
bool isOpenable(const QString& path)
{
    return PdfViewerStateController::isAcceptedPdfPath(path);
}

bool isSamePart(const PdfPagePart& one, const PdfPagePart& other)
{
    return one.pageImageSize == other.pageImageSize && one.clip == other.clip;
}
}  // namespace

QFuture<PdfOpenResult> EarlyOpen::openBeforeToolkit(DocumentEngine& engine, const QString& path, QSizeF viewSize,
                                                    double devicePixelRatio)
{
    return isOpenable(path) ? engine.open(path, plannerFor(viewSize, devicePixelRatio)) : QFuture<PdfOpenResult>();
}

PdfFirstPagePlanner EarlyOpen::plannerFor(QSizeF viewSize, double devicePixelRatio)
{
    return [viewSize, devicePixelRatio](QSizeF firstPageSize, int pageCount) -> std::optional<PdfPagePart> {
        const std::optional<PagePartPlan> plan = firstPagePartPlan(firstPageSize, pageCount, viewSize, devicePixelRatio);
        if (!plan)
            return std::nullopt;
        return PdfPagePart{plan->pageImageSize, plan->clip, plan->scale};
    };
}

EarlyOpen::EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path,
                     QSizeF viewSize, double devicePixelRatio, QFuture<PdfOpenResult> openedBefore)
    : _engine(engine),
      _controller(controller),
      _path(path),
      _viewSize(viewSize),
      _devicePixelRatio(devicePixelRatio),
      _openedBefore(std::move(openedBefore))
{
    if (!isOpenable(path))
        return;
    // Page 1 is drawn for the first open that plans a draw: the one before the toolkit, if any.
    _opening = engine.open(path, plannerFor(viewSize, devicePixelRatio));
    connect(&controller, &PdfViewerStateController::changed, this, &EarlyOpen::onStateChanged);
}

// The part this screen needs: the draw planned at the open when it is the same part (joined
// while under way, taken once done), else a draw of its own.
std::optional<EarlyOpen::FirstPageDraw> EarlyOpen::firstPageDraw()
{
    if (!_opening.isValid() || !_opening.isFinished() || _opening.resultCount() < 1)
        return std::nullopt;
    const PdfOpenResult opened = _opening.result();
    if (!opened.document || !opened.firstPage.known)
        return std::nullopt;
    const std::optional<PdfPagePart> part = plannerFor(_viewSize, _devicePixelRatio)(opened.firstPage.size, opened.pageCount);
    if (!part)
        return std::nullopt;
    // Drawn before this open was answered, the image came with the answer.
    if (opened.firstPageImage && isSamePart(opened.firstPageImage->part, *part))
        return FirstPageDraw{*part, QtFuture::makeReadyFuture(opened.firstPageImage->image)};
    return FirstPageDraw{*part, _engine.render(opened.document, 0, part->pageImageSize, part->clip, makeCancelFlag(),
                                               PdfRequestPriority::Visible)};
}

void EarlyOpen::onStateChanged()
{
    const bool shown = _controller.pageCount() > 0;
    const bool movedOn = _controller.filePath() != _path;
    if (!shown && !movedOn)
        return;
    // The engine stops an open nobody waits for (the file may hold it for good).
    if (movedOn) {
        _opening.cancel();
        _openedBefore.cancel();
    }
    _opening = QFuture<PdfOpenResult>();
    _openedBefore = QFuture<PdfOpenResult>();
    disconnect(&_controller, nullptr, this, nullptr);
}
