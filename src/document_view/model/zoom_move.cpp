/*
 * Computes where zoom moves end; a step is a move about the present centre, so both are clamped
 * the same way.
 */
#include "document_view/model/zoom_move.h"

ViewTransform zoomMoveTarget(QPointF requestedCentre, double zoom, QSizeF documentSize, QSizeF viewSize)
{
    return clampTransform(ViewTransform::centredOn(requestedCentre, zoom, viewSize), documentSize, viewSize);
}

ViewTransform zoomStepTarget(const ViewTransform& current, double zoom, QSizeF documentSize, QSizeF viewSize)
{
    return zoomMoveTarget(current.visibleCentre(viewSize), zoom, documentSize, viewSize);
}
