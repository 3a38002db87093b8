#pragma once

#include "document_view/model/boundary_clamping.h"
#include "document_view/model/view_transform.h"

#include <QPointF>
#include <QSizeF>

// The end of a zoom move: `zoom` with the document point `requestedCentre` at the centre of the
// view, clamped with the margins for that zoom. The zoom is taken as given (no stops, no limits).
ViewTransform zoomMoveTarget(QPointF requestedCentre, double zoom, QSizeF documentSize, QSizeF viewSize);

// The end of a zoom step to `zoom` about the document point at the centre of the view now.
ViewTransform zoomStepTarget(const ViewTransform& current, double zoom, QSizeF documentSize, QSizeF viewSize);
