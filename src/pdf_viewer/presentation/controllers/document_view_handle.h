#pragma once

#include "document_view/document_view_target.h"

// The one handle through which the controller drives the document view. The
// controller owns it for the whole run; a view attaches itself while it holds an
// open document and detaches when it starts loading another file or goes away.
// Every operation returns at once; moves keep running in the view.
class DocumentViewHandle {
public:
    DocumentViewHandle() = default;
    DocumentViewHandle(const DocumentViewHandle&) = delete;
    DocumentViewHandle& operator=(const DocumentViewHandle&) = delete;

    void attach(DocumentViewTarget* view) { _view = view; }
    // Detaches `view` only if it is the one attached, so a late detach of an old view
    // cannot cut off its successor.
    void detach(DocumentViewTarget* view)
    {
        if (_view == view)
            _view = nullptr;
    }
    DocumentViewTarget* attachedView() const { return _view; }

    bool viewReady() const { return _view && _view->isLaidOut(); }

    // The operations below are only meaningful while viewReady() is true; otherwise
    // they do nothing (the zoom steps then answer 1.0).
    void showPage(qint64 pageNumber)
    {
        if (viewReady())
            _view->showPage(pageNumber);
    }
    double stepZoomIn() { return viewReady() ? _view->stepZoomIn() : 1.0; }
    double stepZoomOut() { return viewReady() ? _view->stepZoomOut() : 1.0; }
    void applyZoom(QPointF centre, double factor)
    {
        if (viewReady())
            _view->applyZoom(centre, factor);
    }

private:
    DocumentViewTarget* _view = nullptr;
};
