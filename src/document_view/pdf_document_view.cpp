#include "document_view/pdf_document_view.h"

PdfDocumentView::PdfDocumentView(DocumentViewHandle& handle, QWidget* parent) : QWidget(parent), _handle(handle) {}

PdfDocumentView::~PdfDocumentView()
{
    _handle.detach(this);
}

void PdfDocumentView::setDocument(const QString& path, quint64 openGeneration)
{
    _path = path;
    _generation = openGeneration;
}

void PdfDocumentView::setReportCallbacks(std::function<void(qint64, double)> onReady,
                                         std::function<void(qint64)> onPageChanged)
{
    _onReady = std::move(onReady);
    _onPageChanged = std::move(onPageChanged);
}

bool PdfDocumentView::hitsText(QPointF) const { return false; }
bool PdfDocumentView::isLaidOut() const { return false; }
void PdfDocumentView::showPage(qint64) {}
double PdfDocumentView::stepZoomIn() { return 1.0; }
double PdfDocumentView::stepZoomOut() { return 1.0; }
void PdfDocumentView::applyZoom(QPointF, double) {}
