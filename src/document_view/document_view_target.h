#pragma once

#include <QPointF>
#include <QtGlobal>

// What a document view carries out for the controller's handle while it is attached.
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
