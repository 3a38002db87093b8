#include "app/early_open.h"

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

std::optional<FirstPagePrefetch> EarlyOpen::openBeforeToolkit(DocumentEngine& engine, const QString& path,
                                                              QSizeF viewSize, double devicePixelRatio)
{
    if (!isOpenable(path))
        return std::nullopt;
    return FirstPagePrefetch::start(engine, path, viewSize, devicePixelRatio);
}

EarlyOpen::EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path, QSizeF viewSize,
                     double devicePixelRatio, std::optional<FirstPagePrefetch> openedBefore)
    : _engine(engine),
      _controller(controller),
      _path(path),
      _viewSize(viewSize),
      _devicePixelRatio(devicePixelRatio)
{
    if (!isOpenable(path))
        return;
    _prefetch =
        openedBefore ? std::move(openedBefore) : FirstPagePrefetch::start(engine, path, viewSize, devicePixelRatio);
    connect(&controller, &PdfViewerStateController::changed, this, &EarlyOpen::_onStateChanged);
}

// The part this screen needs: the draw started with the open when it is the same part, else a
// draw of its own (the ratio guessed before the toolkit started was wrong).
std::optional<EarlyOpen::FirstPageDraw> EarlyOpen::firstPageDraw()
{
    if (!_prefetch || !_prefetch->opening().isFinished() || _prefetch->opening().resultCount() < 1)
        return std::nullopt;
    const PdfOpenResult opened = _prefetch->opening().result();
    const std::optional<PdfPagePart> part = FirstPagePrefetch::partFor(opened, _viewSize, _devicePixelRatio);
    if (!part)
        return std::nullopt;
    const std::optional<PdfPagePart> prefetched = _prefetch->part();
    if (prefetched && isSamePart(*prefetched, *part))
        return FirstPageDraw{*part, _prefetch->image()};
    return FirstPageDraw{*part, _engine.render(opened.document, 0, part->pageImageSize, part->clip, makeCancelFlag(),
                                               PdfRequestPriority::Visible)};
}

void EarlyOpen::_onStateChanged()
{
    const bool shown = _controller.pageCount() > 0;
    const bool movedOn = _controller.filePath() != _path;
    if (!shown && !movedOn)
        return;
    // The engine stops an open nobody waits for (the file may hold it for good).
    if (movedOn)
        _prefetch->cancel();
    _prefetch.reset();
    disconnect(&_controller, nullptr, this, nullptr);
}
