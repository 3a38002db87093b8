/*
 * Keeps the shown theme in step with the appearance by animating from the colours now on screen to
 * the new theme's.
 */
#include "theme/theme_controller.h"

#include "platform/appearance.h"

ThemeController::ThemeController(Appearance& appearance, QObject* parent)
    : QObject(parent),
      _from(Theme::forDarkness(appearance.isDark())),
      _target(_from),
      _current(_from)
{
    _transition.setDuration(kTransitionMs);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _current = Theme::interpolate(_from, _target, value.toDouble());
        emit themeChanged();
    });
    connect(&appearance, &Appearance::darkChanged, this, &ThemeController::_switchTo);
}

void ThemeController::_switchTo(bool dark)
{
    if (dark == _target.isDark)
        return;
    // The old run must stop before its end points change. Starting from the current blend keeps a
    // switch reversed midway from jumping.
    _transition.stop();
    _from = _current;
    _target = Theme::forDarkness(dark);
    _current = Theme::interpolate(_from, _target, 0.0);
    emit themeChanged();
    _transition.start();
}
