#pragma once

#include "theme/color_scheme.h"
#include "theme/type_scale.h"

#include <QColor>
#include <QString>

// Everything the interface reads from the active theme.
struct Theme {
    bool isDark = false;
    ColorScheme colors;
    QColor pageBackground;
    TypeScale text;
    QString fontFamily;
    // 0 in the light theme and 1 in the dark one; in between while a switch blends them.
    double darkness = 0;

    static constexpr QRgb kLightSeed = 0xFF0066FF;
    static constexpr QRgb kDarkSeed = 0xFF0A84FF;

    static Theme light();
    static Theme dark();
    static Theme forDarkness(bool dark) { return dark ? Theme::dark() : Theme::light(); }
    // Colours blended from `from` to `to` by t in 0..1; everything else is `to`'s.
    static Theme interpolate(const Theme& from, const Theme& to, double t);

    QFont font(const TextStyle& style) const { return style.font(fontFamily); }

    // The roles the interface uses where a look is left to the toolkit's standard.
    QColor defaultTextColor() const { return colors.onSurface(); }
    QColor defaultIconColor() const { return colors.onSurfaceVariant(); }
    QColor dividerColor() const { return colors.outlineVariant(); }
    QColor menuSurfaceColor() const { return colors.surfaceContainer(); }
    QColor selectionColor() const;
    QColor disabledContentColor() const;
    // A colour that the look fixes for each theme, the dark one first. During a switch it
    // blends at the pace of the scheme colours instead of jumping at the start.
    QColor darkOrLight(QRgb darkColor, QRgb lightColor) const;
    // The primary container, as the parts that ask for it use it.
    QColor primaryContainerOrPrimary() const { return colors.primaryContainer(); }
};

QColor blendColors(const QColor& from, const QColor& to, double t);
QColor withOpacity(QColor color, double opacity);
