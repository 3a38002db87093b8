/*
 * Runs a callback on expose events by means of two event filters. The one on the widget catches
 * Show, when followWindow looks up the window; the other sits on that window and moves when the
 * widget turns up in a different one.
 */
#include "document_view/window_exposure_watch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowExposureWatch::WindowExposureWatch(QWidget& widget, std::function<void()> beforeFrame)
    : _widget(widget), _beforeFrame(std::move(beforeFrame))
{
    _widget.installEventFilter(this);
}

// A shown widget's window has its native counterpart already; its exposure comes later,
// from the window system.
void WindowExposureWatch::followWindow()
{
    QWindow* window = _widget.window()->windowHandle();
    if (window == _window)
        return;
    // The pointer reads null if the earlier window was destroyed, and then there is no filter to
    // remove.
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool WindowExposureWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &_widget && event->type() == QEvent::Show)
        followWindow();
    else if (watched == _window && event->type() == QEvent::Expose && _window->isExposed())
        _beforeFrame();
    return QObject::eventFilter(watched, event);
}
