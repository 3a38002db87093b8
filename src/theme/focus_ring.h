#pragma once

#include "theme/theme.h"

#include <QColor>
#include <QRectF>
#include <Qt>

class QPainter;

// The Material 3 focus indicator: a ring 3 wide in the theme's primary colour around a control
// that the keyboard has given the focus, here with a 1-wide edge in the surface colour along its
// inner side, so that it shows on the grey around the pages and on white pages alike.
struct FocusRing {
    static constexpr qreal kThickness = 3;
    static constexpr qreal kEdge = 1;

    QColor ring;
    QColor edge;

    static FocusRing of(const Theme& theme);
    // Paints the ring just inside `bounds`, its outer corners rounded by `cornerRadius`.
    void paint(QPainter& painter, const QRectF& bounds, qreal cornerRadius = 0) const;
};

// Whether a widget's focus came from the keyboard, and so shows the focus ring. Tab and
// Shift+Tab show it; a click, or the program handing the focus on, hides it. The window going
// to the background or a pop-up taking the focus for a while leaves it as it was.
class KeyboardFocusCue {
public:
    void focusIn(Qt::FocusReason reason);
    void focusOut(Qt::FocusReason reason);
    // A press of the pointer on the widget: it is being used with the mouse now.
    void pointerPressed() { _fromKeyboard = false; }
    bool isShown(bool hasFocus) const { return hasFocus && _fromKeyboard; }

private:
    bool _fromKeyboard = false;
};
