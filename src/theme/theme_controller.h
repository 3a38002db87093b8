#pragma once

#include "theme/theme.h"

#include <QObject>
#include <QVariantAnimation>

class Appearance;

// The active theme. Follows the appearance: picks the light or dark theme at start,
// and on a change blends every colour to the other theme over 200 ms.
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    explicit ThemeController(Appearance& appearance, QObject* parent = nullptr);

    // The theme as it is painted now (mid-transition colours during a switch).
    const Theme& current() const { return _current; }
    // Dark or light as the appearance asks; does not wait for the transition.
    bool isDark() const { return _target.isDark; }
    bool isTransitionRunning() const { return _transition.state() == QAbstractAnimation::Running; }

signals:
    // Emitted whenever current() changed: on every frame of a transition.
    void themeChanged();

private:
    void _switchTo(bool dark);

    Theme _from;
    Theme _target;
    Theme _current;
    QVariantAnimation _transition;
};
