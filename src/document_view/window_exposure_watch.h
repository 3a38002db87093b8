#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

// Calls `beforeFrame` each time the window that holds `widget` is exposed (first shown,
// uncovered, restored), before any of its widgets paint the frame that follows. Follows the
// widget into whatever window it is shown in.
class WindowExposureWatch : public QObject {
public:
    WindowExposureWatch(QWidget& widget, std::function<void()> beforeFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();

    QWidget& _widget;
    std::function<void()> _beforeFrame;
    QPointer<QWindow> _window;
};
