#pragma once

#include "pdf_viewer/presentation/controllers/document_view_handle.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class PdfRepository;

// The single owner of the viewer's state and the only place where it changes. Every
// command that changes something ends with exactly one synchronous changed() signal;
// a command whose guard fails returns without changing anything or signalling.
class PdfViewerStateController : public QObject {
    Q_OBJECT
public:
    // Nothing is kept between runs: every window starts with the sidebar shown.
    static constexpr bool kSidebarVisibleAtStart = true;

    explicit PdfViewerStateController(PdfRepository& repository, QObject* parent = nullptr);
    ~PdfViewerStateController() override;

    PdfRepository& repository() const { return _repository; }
    DocumentViewHandle& viewHandle() const { return *_viewHandle; }
    const std::optional<QString>& filePath() const { return _filePath; }
    const std::optional<QString>& fileName() const { return _fileName; }
    bool isDragging() const { return _isDragging; }
    bool isSidebarVisible() const { return _isSidebarVisible; }
    bool isHandToolActive() const { return _isHandToolActive; }
    bool isPanDragging() const { return _isPanDragging; }
    qint64 currentPage() const { return _currentPage; }
    qint64 pageCount() const { return _pageCount; }
    double zoomLevel() const { return _zoomLevel; }
    // Raised by every accepted loadPdf, so the document view can tell a new opening of
    // the same path from a mere rebuild.
    quint64 openGeneration() const { return _openGeneration; }

    // Asks the repository for a file and loads it. The returned future finishes when the
    // dialog has answered and the answer was handled; it carries the dialog's failure.
    QFuture<void> pickFile();
    void loadPdf(const QString& path);
    void closePdf();
    void goToPage(qint64 pageNumber);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void toggleHandTool();
    void toggleSidebar();
    void setDragging(bool value);
    void setPanDragging(bool value);
    void updateCurrentPage(qint64 pageNumber);
    // The view's ready report. With `openingZoom`, the toolbar's zoom takes the zoom the
    // view opened the document at, in the same notification.
    void updatePageCount(qint64 count, std::optional<double> openingZoom = std::nullopt);

    static bool isAcceptedPdfPath(const QString& path);
    static QString fileNameOf(const QString& path);

signals:
    void changed();

private:
    void _resetDocumentPosition();

    PdfRepository& _repository;
    std::unique_ptr<DocumentViewHandle> _viewHandle;
    std::optional<QString> _filePath;
    std::optional<QString> _fileName;
    bool _isDragging = false;
    bool _isSidebarVisible = kSidebarVisibleAtStart;
    bool _isHandToolActive = true;
    bool _isPanDragging = false;
    qint64 _currentPage = 1;
    qint64 _pageCount = 0;
    double _zoomLevel = 1.0;
    quint64 _openGeneration = 0;
};
