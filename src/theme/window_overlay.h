#pragma once

#include <QPointer>
#include <QWidget>

// A layer covering the whole content of a widget's window, stacked above everything else
// in it: the place where pop-up menus, tooltips and dialogs of the program are drawn. It
// follows the window's size while it lives.
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    // Lays the overlay over the window that `anyWidgetInWindow` belongs to.
    explicit WindowOverlay(QWidget* anyWidgetInWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Called after the overlay has been fitted to a new window size.
    virtual void windowResized() {}

private:
    QPointer<QWidget> _window;
};
