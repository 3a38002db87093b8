/*
 * Builds transforms and maps rectangles between document and screen; visibleArea divides by the
 * zoom, so that must not be 0.
 */
#include "document_view/model/view_transform.h"

ViewTransform ViewTransform::centredOn(QPointF documentPoint, double zoom, QSizeF viewSize)
{
    // Solves viewCentre = zoom · p + offset for the offset.
    return ViewTransform(zoom, viewCentre(viewSize) - documentPoint * zoom);
}

QRectF ViewTransform::toScreen(const QRectF& documentRect) const
{
    return QRectF(toScreen(documentRect.topLeft()), documentRect.size() * _zoom);
}

QRectF ViewTransform::visibleArea(QSizeF viewSize) const
{
    return QRectF(toDocument(QPointF(0, 0)), viewSize / _zoom);
}
