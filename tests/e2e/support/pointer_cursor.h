#pragma once

#include <QImage>
#include <QPoint>

// The mouse cursor that the X server shows right now, as a person sees it: its image
// and its hot spot (the pixel that points).
struct PointerCursor {
    QImage image;
    QPoint hotSpot;

    bool isValid() const { return !image.isNull(); }
    // An arrow points with its tip at the top-left corner of its image; a hand cursor
    // holds its hot spot inside the hand, away from the corners.
    bool pointsFromCorner() const;
    bool sameImageAs(const PointerCursor& other) const;

    static PointerCursor current();
};
