#pragma once

#include "theme/theme.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Shows a control's toolTip() text in the Material look: a small rounded box in the
// inverse surface colour at 90 % with small body text, below the control, after the
// pointer has rested on it for a short while. The box is laid inside the control's window
// and kept within it; it goes away when the pointer leaves, a button is pressed, or the
// control hides. Qt's own tooltip is suppressed for the control.
class MaterialToolTip : public QObject {
    Q_OBJECT
public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kGap = 4;  // between the control and the box

    explicit MaterialToolTip(QWidget* control);
    ~MaterialToolTip() override;

    void setTheme(const Theme& theme);
    // Shows the box now instead of after the delay.
    void showNow();

    // The box on screen now, if any; there is at most one in the program.
    static QWidget* visibleBubble();
    static QString visibleText();
    static void hideBubble();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _control;
    QTimer _delay;
    Theme _theme;
};
