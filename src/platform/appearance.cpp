/*
 * Keeps a dark flag in step with the system's appearance and emits darkChanged only when the flag
 * flips. Palette and theme events reach it through a filter on the application object.
 */
#include "platform/appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

SystemAppearance::SystemAppearance(QObject* parent) : Appearance(parent), _dark(_systemIsDark())
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { reevaluate(); });
#endif
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, so only those
    // addressed to the application itself count.
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        _reevaluate();
    return false;
}

void SystemAppearance::_reevaluate()
{
    const bool dark = _systemIsDark();
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged(dark);
}

bool SystemAppearance::_systemIsDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    default:
        break;
    }
#endif
    const QPalette palette = QGuiApplication::palette();
    // Without a stated scheme, a window darker than its text means dark: lightness 0.15 against
    // 0.9 is dark, and equal values count as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}
