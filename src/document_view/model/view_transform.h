#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// How the document is shown: document point p appears on screen at zoom · p + offset.
// Screen positions are logical pixels relative to the view's top-left corner.
class ViewTransform {
public:
    ViewTransform() = default;
    ViewTransform(double zoom, QPointF offset) : _zoom(zoom), _offset(offset) {}

    // The transform at `zoom` that shows `documentPoint` at the centre of a view of `viewSize`.
    static ViewTransform centredOn(QPointF documentPoint, double zoom, QSizeF viewSize);

    double zoom() const { return _zoom; }
    QPointF offset() const { return _offset; }

    QPointF toScreen(QPointF documentPoint) const { return documentPoint * _zoom + _offset; }
    QRectF toScreen(const QRectF& documentRect) const;
    QPointF toDocument(QPointF screenPoint) const { return (screenPoint - _offset) / _zoom; }
    // The part of the document that a view of `viewSize` shows.
    QRectF visibleArea(QSizeF viewSize) const;
    // The document point at the centre of a view of `viewSize`.
    QPointF visibleCentre(QSizeF viewSize) const { return toDocument(viewCentre(viewSize)); }

    static QPointF viewCentre(QSizeF viewSize) { return {viewSize.width() / 2, viewSize.height() / 2}; }

    bool operator==(const ViewTransform& other) const = default;

private:
    double _zoom = 1.0;
    QPointF _offset;
};
