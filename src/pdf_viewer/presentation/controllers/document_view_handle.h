#pragma once

#include <QPointF>
#include <QtGlobal>

// What a document view carries out for the handle while it is attached.
class DocumentViewTarget {
public:
    virtual ~DocumentViewTarget() = default;
    // True once the attached view's document has been laid out at least once.
    virtual bool isLaidOut() const = 0;
    virtual void showPage(qint64 pageNumber) = 0;
    virtual double stepZoomIn() = 0;
    virtual double stepZoomOut() = 0;
    virtual void applyZoom(QPointF centre, double factor) = 0;
};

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
