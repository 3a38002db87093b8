#pragma once

#include "pdf_viewer/presentation/controllers/document_view_handle.h"

#include <QObject>

class PdfDocumentView;

// Lets the controller's handle drive one document view: the handle holds it from the moment
// the view has opened a document until the view lets go of that document or goes away.
// Created for the view and owned by it (its child), so it lives exactly as long as the view.
class DocumentViewBinding : public QObject, public DocumentViewTarget {
    Q_OBJECT
public:
    DocumentViewBinding(DocumentViewHandle& handle, PdfDocumentView* view);
    ~DocumentViewBinding() override;

    bool isLaidOut() const override;
    void showPage(qint64 pageNumber) override;
    double stepZoomIn() override;
    double stepZoomOut() override;
    void applyZoom(QPointF centre, double factor) override;

private:
    DocumentViewHandle& _handle;
    PdfDocumentView* _view;
};
