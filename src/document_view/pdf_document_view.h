#pragma once

#include "pdf_viewer/presentation/controllers/document_view_handle.h"

#include <QString>
#include <QWidget>
#include <functional>

// Shows one PDF file as a continuously scrolling, zoomable column of pages.
class PdfDocumentView : public QWidget, public DocumentViewTarget {
    Q_OBJECT
public:
    explicit PdfDocumentView(DocumentViewHandle& handle, QWidget* parent = nullptr);
    ~PdfDocumentView() override;

    // Opens `path` unless it is already shown under the same generation.
    void setDocument(const QString& path, quint64 openGeneration);
    void setReportCallbacks(std::function<void(qint64 pageCount, double zoom)> onReady,
                            std::function<void(qint64 page)> onPageChanged);

    // Whether a point of the view lies on a character of a page (within 3 units of its box).
    bool hitsText(QPointF viewPosition) const;

    bool isLaidOut() const override;
    void showPage(qint64 page) override;
    double stepZoomIn() override;
    double stepZoomOut() override;
    void applyZoom(QPointF centre, double factor) override;

private:
    DocumentViewHandle& _handle;
    QString _path;
    quint64 _generation = 0;
    std::function<void(qint64, double)> _onReady;
    std::function<void(qint64)> _onPageChanged;
};
