#pragma once

#include <QList>
#include <QPointF>

// The fingers on a touch screen, in view pixels: how many, their centre, and their mean
// distance from it.
struct FingerSpread {
    int count = 0;
    QPointF centre;
    qreal spread = 0;

    static FingerSpread of(const QList<QPointF>& points);
};

// How the view follows two or more fingers from one touch event to the next with as many
// fingers: it pans with their centre and zooms about it by how far they spread apart.
struct PinchStep {
    QPointF pan;
    double zoomFactor = 1.0;

    static PinchStep between(const FingerSpread& before, const FingerSpread& now);
};
