/*
 * Fits a child widget over its window and refits it by filtering the window's resize events.
 */
#include "theme/window_overlay.h"

#include <QEvent>

WindowOverlay::WindowOverlay(QWidget* anyWidgetInWindow)
    : QWidget(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr),
      _window(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr)
{
    if (_window) {
        setGeometry(_window->rect());
        _window->installEventFilter(this);
    }
    raise();
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize) {
        setGeometry(_window->rect());
        windowResized();
    }
    // The base filter returns false, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
