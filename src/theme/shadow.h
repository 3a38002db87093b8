#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

// One soft shadow cast by a rounded rectangle (or a circle: a square whose corner radius
// is half its side). The blur radius follows the usual convention for box shadows: the
// Gaussian's standard deviation is 0.57735 × radius + 0.5.
struct BoxShadow {
    QColor color = QColor(0, 0, 0, 0);
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;

    qreal blurSigma() const;
    // How far the painted shadow can reach beyond each edge of the shape casting it.
    QMarginsF extent() const;
};

// The shadows of a Material surface raised by `elevation` logical pixels (0, 1, 3, 6, 8, 12
// are the five levels); values between the levels blend the two neighbouring levels.
QList<BoxShadow> elevationShadows(qreal elevation);

// How far any of the shadows reaches beyond the shape.
QMarginsF shadowExtent(const QList<BoxShadow>& shadows);

// Paints the shadow of the rounded rectangle `shape` (in the painter's coordinates). The
// blurred picture is made once per size, radius, shadow and pixel ratio and then reused.
void paintBoxShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, const BoxShadow& shadow);
void paintBoxShadows(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QList<BoxShadow>& shadows);
