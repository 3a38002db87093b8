#include "app/early_open.h"

#include "document_view/model/page_part_plan.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

namespace {
// Only what the controller would take: another name would open nothing.
bool isOpenable(const QString& path)
{
    return PdfViewerStateController::isAcceptedPdfPath(path);
}
}  // namespace

QFuture<PdfOpenResult> EarlyOpen::openBeforeToolkit(DocumentEngine& engine, const QString& path)
{
    return isOpenable(path) ? engine.open(path) : QFuture<PdfOpenResult>();
}

EarlyOpen::EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path,
                     QSizeF viewSize, double devicePixelRatio, QFuture<PdfOpenResult> openedBefore)
    : _engine(engine), _controller(controller), _path(path), _openedBefore(std::move(openedBefore))
{
    if (!isOpenable(path))
        return;
    _opening = engine.open(path, [viewSize, devicePixelRatio, planned = _plannedPart](
                                     QSizeF firstPageSize, int pageCount) -> std::optional<PdfPagePart> {
        const std::optional<PagePartPlan> plan = firstPagePartPlan(firstPageSize, pageCount, viewSize, devicePixelRatio);
        if (!plan)
            return std::nullopt;
        *planned = PdfPagePart{plan->pageImageSize, plan->clip, plan->scale};
        return *planned;
    });
    connect(&controller, &PdfViewerStateController::changed, this, &EarlyOpen::onStateChanged);
}

std::optional<EarlyOpen::FirstPageDraw> EarlyOpen::firstPageDraw()
{
    if (!_opening.isValid() || !_opening.isFinished() || _opening.resultCount() < 1 || !*_plannedPart)
        return std::nullopt;
    const PdfDocumentRef document = _opening.result().document;
    if (!document)
        return std::nullopt;
    const PdfPagePart part = **_plannedPart;
    return FirstPageDraw{part, _engine.render(document, 0, part.pageImageSize, part.clip, makeCancelFlag(),
                                              PdfRequestPriority::Visible)};
}

void EarlyOpen::onStateChanged()
{
    const bool shown = _controller.pageCount() > 0;
    const bool movedOn = _controller.filePath() != _path;
    if (!shown && !movedOn)
        return;
    _opening = QFuture<PdfOpenResult>();
    _openedBefore = QFuture<PdfOpenResult>();
    disconnect(&_controller, nullptr, this, nullptr);
}
