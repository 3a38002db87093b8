/*
 * Draws the focus ring as two nested bands, and separately keeps the flag that tells whether a
 * widget should show it. The flag follows the reasons given with focus events; paint does not
 * consult it.
 */
#include "theme/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

FocusRing FocusRing::of(const Theme& theme)
{
    return FocusRing{theme.colors.primary(), theme.colors.surface()};
}

namespace {

// The band between `outer` and `outer` shrunk by `width` on every side.
QPainterPath band(const QRectF& outer, qreal radius, qreal width)
{
    QPainterPath path;
    path.addRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    // Bounds too small to leave a hole are filled whole.
    if (!inner.isEmpty()) {
        const qreal innerRadius = qMax<qreal>(0, radius - width);
        QPainterPath hole;
        hole.addRoundedRect(inner, innerRadius, innerRadius);
        path = path.subtracted(hole);
    }
    return path;
}

bool keepsTheCue(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

void FocusRing::paint(QPainter& painter, const QRectF& bounds, qreal cornerRadius) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius > 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawPath(band(bounds, cornerRadius, kThickness));
    painter.setBrush(edge);
    // The edge begins where the ring ends: a corner radius of 8 gives it an outer radius of 5 and
    // an inner one of 4.
    painter.drawPath(band(bounds.adjusted(kThickness, kThickness, -kThickness, -kThickness),
                          qMax<qreal>(0, cornerRadius - kThickness), kEdge));
    painter.restore();
}

void KeyboardFocusCue::focusIn(Qt::FocusReason reason)
{
    // Returning to the window says nothing about keyboard or mouse, so the earlier answer must
    // survive.
    if (keepsTheCue(reason))
        return;
    _fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

void KeyboardFocusCue::focusOut(Qt::FocusReason reason)
{
    if (!keepsTheCue(reason))
        _fromKeyboard = false;
}
