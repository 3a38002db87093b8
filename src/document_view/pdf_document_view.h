#pragma once

#include "document_view/engine/pdf_engine.h"
#include "document_view/failure_display.h"
#include "document_view/model/document_navigator.h"
#include "document_view/page_image_cache.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

// Shows one PDF file as a continuously scrolling, zoomable column of pages. All engine
// work happens on the engine's worker; this widget hands over requests and paints what
// has arrived: a white page with its shadow first, then a preview of every page near the
// visible area, then a sharp image of the visible part when the preview is too coarse.
class PdfDocumentView : public QWidget, public DocumentViewTarget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Open, Failed };

    static constexpr QRgb kBackground = 0xFF9E9E9E;
    static constexpr int kHandleMoveMs = 200;
    static constexpr int kPreviewCoalesceMs = 20;
    static constexpr int kPageInfoDelayMs = 100;
    static constexpr int kPageInfoBatchMs = 250;

    explicit PdfDocumentView(DocumentViewHandle& handle, QWidget* parent = nullptr);
    ~PdfDocumentView() override;

    // Opens `path` unless it is already shown under the same generation.
    void setDocument(const QString& path, quint64 openGeneration);
    void setReportCallbacks(std::function<void(qint64 pageCount, double zoom)> onReady,
                            std::function<void(qint64 page)> onPageChanged);
    // Replaces the failure display (nullptr brings the built-in one back).
    void setFailureDisplayBuilder(FailureDisplayBuilder builder);

    // Whether a point of the view lies on a character of a page (within 3 units of its box).
    bool hitsText(QPointF viewPosition) const;

    State state() const { return _state; }
    QString path() const { return _path; }
    QString failureText() const { return _failureText; }
    QWidget* failureWidget() const { return _failureWidget; }
    const DocumentNavigator& navigator() const { return _navigator; }
    int pageCount() const { return _document ? _document->pageCount() : 0; }
    const PageImageCache& images() const { return _images; }
    qint64 peakImageBytes() const { return _peakImageBytes; }
    bool allPageInfosKnown() const { return _nextUnknownPage >= pageCount(); }

    // DocumentViewTarget
    bool isLaidOut() const override;
    void showPage(qint64 page) override;
    double stepZoomIn() override;
    double stepZoomOut() override;
    void applyZoom(QPointF centre, double factor) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void forgetDocument();
    void onOpened(const PdfOpenResult& result);
    void showFailure(const QString& text);
    void readNextPageInfos();
    void onPageInfos(int firstPage, const QList<PdfPageInfo>& infos);
    void applyLayout();
    void tryFirstDisplay();

    // After anything that moved the view: repaint, keep frames coming while a move runs,
    // queue the page-changed report and refresh the render requests.
    void afterTransformChange();
    void onFrame();
    void queueReports();
    void sendPageChangedReport();

    void scheduleRenderPass();
    void updateRenderRequests();
    void requestPreview(int pageIndex);
    void startNextPreview();
    void requestPartial(int pageIndex, const QRectF& visiblePart, double scale);
    void enforceImageBudget(const QRectF& cache);

    void startGlide(QPointF velocity);
    void onGlideFrame();
    void stopGlide();

    qint64 nowMs() const { return _clock.elapsed(); }
    bool isCurrentLoad(quint64 token) const { return token == _loadToken && _state != State::Empty; }

    DocumentViewHandle& _handle;
    State _state = State::Empty;
    QString _path;
    quint64 _generation = 0;
    quint64 _loadToken = 0;
    PdfDocumentRef _document;
    QList<PageSizeEntry> _pageSizes;
    int _nextUnknownPage = 0;
    QString _failureText;
    QPointer<QWidget> _failureWidget;
    FailureDisplayBuilder _failureBuilder;

    DocumentNavigator _navigator;
    QElapsedTimer _clock;
    QTimer _frameTimer;
    bool _readyReportDue = false;
    bool _reportQueued = false;
    std::function<void(qint64, double)> _onReady;
    std::function<void(qint64)> _onPageChanged;

    PageImageCache _images;
    QList<int> _previewQueue;
    bool _previewInFlight = false;
    QHash<int, qint64> _previewDueAtMs;
    QTimer _previewTimer;
    QTimer _renderPassTimer;
    qint64 _peakImageBytes = 0;

    // Drag panning with its glide after release.
    std::optional<QPointF> _dragLast;
    QList<QPair<qint64, QPointF>> _dragSamples;
    QPointF _glideVelocity;
    qint64 _glideLastMs = 0;
    QTimer _glideTimer;
};
