#include "pdf_viewer/presentation/pages/document_view_binding.h"

#include "document_view/pdf_document_view.h"

DocumentViewBinding::DocumentViewBinding(DocumentViewHandle& handle, PdfDocumentView* view)
    : QObject(view), _handle(handle), _view(view)
{
    connect(view, &PdfDocumentView::documentOpened, this, [this] { _handle.attach(this); });
    // The view says so first thing when it goes away, while it can still answer; the
    // handle then never reaches a view that is being destroyed.
    connect(view, &PdfDocumentView::documentReleased, this, [this] { _handle.detach(this); });
    if (view->state() == PdfDocumentView::State::Open)
        _handle.attach(this);
}

DocumentViewBinding::~DocumentViewBinding()
{
    _handle.detach(this);
}

bool DocumentViewBinding::isLaidOut() const
{
    return _view->isLaidOut();
}

void DocumentViewBinding::showPage(qint64 pageNumber)
{
    _view->showPage(pageNumber);
}

double DocumentViewBinding::stepZoomIn()
{
    return _view->stepZoomIn();
}

double DocumentViewBinding::stepZoomOut()
{
    return _view->stepZoomOut();
}

void DocumentViewBinding::applyZoom(QPointF centre, double factor)
{
    _view->applyZoom(centre, factor);
}
