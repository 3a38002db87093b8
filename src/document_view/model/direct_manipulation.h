#pragma once

#include "document_view/model/boundary_clamping.h"
#include "document_view/model/view_transform.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// Scrolling and zooming that take effect at once (wheel, arrow keys, drags, pinches), all clamped.
//
// Scroll deltas here point the way the visible area moves: positive y moves it towards the end of
// the document, positive x to the right. Qt's wheel angle delta points the other way (positive when
// the wheel turns away from the user), so callers pass its negation.

// Zoom changes smaller than this are not applied.
constexpr double kSmallestZoomChange = 0.0001;
// The arrow keys move the visible area by this many document units.
constexpr double kArrowKeyStep = 25.0;
// The wheel moves the visible area by this many document units per unit of scroll delta.
constexpr double kWheelScrollFactor = 0.2;

// Moves the visible area by `documentDelta` document units, clamped.
ViewTransform scrollBy(const ViewTransform& current, QPointF documentDelta, QSizeF documentSize, QSizeF viewSize,
                       PageAnchor anchor = PageAnchor::Top);

// Zooms by `factor` about `screenPoint`, keeping the document point under it in place. The new zoom
// is limited to `minimumZoom` … 8.0; the result is clamped. Nothing when the zoom would change by
// less than 0.0001.
std::optional<ViewTransform> zoomAboutPoint(const ViewTransform& current, QPointF screenPoint, double factor,
                                            double minimumZoom, QSizeF documentSize, QSizeF viewSize,
                                            PageAnchor anchor = PageAnchor::Top);

// The zoom factor of a Ctrl + wheel event: 1.2 raised to −(x + y) / 120 of the scroll delta.
double wheelZoomFactor(QPointF scrollDelta);

// How far a wheel event without Ctrl moves the visible area, in document units: 0.2 × the scroll
// delta; with Shift, a purely vertical delta moves it horizontally instead.
QPointF wheelScrollDistance(QPointF scrollDelta, bool shiftHeld);
