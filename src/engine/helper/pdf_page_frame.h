#pragma once

#include <QRectF>
#include <QSizeF>

// Where a page's own coordinate space (PDF user space: units of one point, y growing
// upwards) lies on the page as it is shown (top-left origin, y growing downwards, the
// page's rotation applied).
struct PdfPageFrame {
    QRectF box;        // the visible box in user space; y() is its bottom edge
    int rotation = 0;  // degrees clockwise: 0, 90, 180 or 270

    // The page's size as shown: the box's size, width and height swapped for 90 and 270.
    QSizeF displaySize() const;

    // A rectangle given in user space (x = left, y = bottom, y up) as it lies on the
    // page as shown.
    QRectF toDisplay(const QRectF& userRect) const;
};

// The PDF module reports text boxes as (user left, shown height - user top, width,
// height). This undoes that into a user-space rectangle (x = left, y = bottom).
QRectF userRectFromModuleTextBox(const QRectF& moduleBox, qreal displayHeight);
