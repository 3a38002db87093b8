/*
 * Keeps the viewer's state and signals its changes. Page and zoom commands go through the view
 * handle first and then record the outcome, while the update calls take in what the view reports
 * without driving it back. Opening and closing touch only the state and signal, so whoever listens
 * to changed() has to act on the new path.
 */
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

#include "pdf_viewer/domain/repositories/pdf_repository.h"

PdfViewerStateController::PdfViewerStateController(PdfRepository& repository, QObject* parent)
    : QObject(parent),
      _repository(repository),
      _viewHandle(std::make_unique<DocumentViewHandle>())
{}

PdfViewerStateController::~PdfViewerStateController() = default;

bool PdfViewerStateController::isAcceptedPdfPath(const QString& path)
{
    // Looks at the name's ending alone, in any letter case: "A.PDF" passes, "a.pdf.txt" does not.
    // The file itself is not opened here.
    return path.toLower().endsWith(QLatin1String(".pdf"));
}

QString PdfViewerStateController::fileNameOf(const QString& path)
{
    // Splitting yields at least one part even for an empty path, so constLast() has an element to
    // return. "/docs/a.pdf" gives "a.pdf".
    return path.split(QLatin1Char('/')).constLast();
}

QFuture<void> PdfViewerStateController::pickFile()
{
    // With this as context the continuation runs in the controller's thread. A failed dialog skips
    // it and the failure stays in the returned future.
    return _repository.pickPdfFile().then(this, [this](const std::optional<QString>& path) {
        if (path)
            loadPdf(*path);
    });
}

void PdfViewerStateController::loadPdf(const QString& path)
{
    if (!isAcceptedPdfPath(path))
        return;
    _filePath = path;
    _fileName = fileNameOf(path);
    ++_openGeneration;
    _resetDocumentPosition();
    emit changed();
}

void PdfViewerStateController::closePdf()
{
    _filePath.reset();
    _fileName.reset();
    _resetDocumentPosition();
    emit changed();
}

void PdfViewerStateController::_resetDocumentPosition()
{
    // A page count of 0 makes goToPage refuse every number until updatePageCount reports the new
    // document's pages.
    _currentPage = 1;
    _pageCount = 0;
    _zoomLevel = 1.0;
}

void PdfViewerStateController::goToPage(qint64 pageNumber)
{
    if (!_viewHandle->viewReady())
        return;
    if (pageNumber < 1 || pageNumber > _pageCount)
        return;
    _viewHandle->showPage(pageNumber);
    _currentPage = pageNumber;
    emit changed();
}

void PdfViewerStateController::zoomIn()
{
    // Checked here although the handle checks too: without a ready view the handle answers 1.0,
    // which would overwrite the recorded zoom.
    if (!_viewHandle->viewReady())
        return;
    _zoomLevel = _viewHandle->stepZoomIn();
    emit changed();
}

void PdfViewerStateController::zoomOut()
{
    if (!_viewHandle->viewReady())
        return;
    _zoomLevel = _viewHandle->stepZoomOut();
    emit changed();
}

void PdfViewerStateController::resetZoom()
{
    if (!_viewHandle->viewReady())
        return;
    _viewHandle->applyZoom(QPointF(0, 0), 1.0);
    _zoomLevel = 1.0;
    emit changed();
}

void PdfViewerStateController::toggleHandTool()
{
    _isHandToolActive = !_isHandToolActive;
    emit changed();
}

void PdfViewerStateController::toggleSidebar()
{
    _isSidebarVisible = !_isSidebarVisible;
    emit changed();
}

void PdfViewerStateController::setDragging(bool value)
{
    _isDragging = value;
    emit changed();
}

void PdfViewerStateController::setPanDragging(bool value)
{
    _isPanDragging = value;
    emit changed();
}

void PdfViewerStateController::updateCurrentPage(qint64 pageNumber)
{
    _currentPage = pageNumber;
    emit changed();
}

void PdfViewerStateController::updatePageCount(qint64 count, std::optional<double> openingZoom)
{
    _pageCount = count;
    // Without an opening zoom the recorded level stays as it was, 1.0 after a load unless
    // something changed it since.
    if (openingZoom)
        _zoomLevel = *openingZoom;
    emit changed();
}
