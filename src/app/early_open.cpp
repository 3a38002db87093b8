#include "app/early_open.h"

#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

EarlyOpen::EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path)
    : _controller(controller), _path(path)
{
    // Only what the controller would take: another name would open nothing.
    if (!path.toLower().endsWith(QLatin1String(".pdf")))
        return;
    _opening = engine.open(path);
    connect(&controller, &PdfViewerStateController::changed, this, &EarlyOpen::onStateChanged);
}

void EarlyOpen::onStateChanged()
{
    const bool shown = _controller.pageCount() > 0;
    const bool movedOn = _controller.filePath() != _path;
    if (!shown && !movedOn)
        return;
    _opening = QFuture<PdfOpenResult>();
    disconnect(&_controller, nullptr, this, nullptr);
}
