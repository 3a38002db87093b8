/*
 * Builds the light and dark themes from their seed colours and blends between them, with darkness
 * recording how far a blend has come.
 */
#include "theme/theme.h"

#include <cmath>

namespace {
const QString kFontFamily = QStringLiteral(".SF Pro Text");
}

Theme Theme::light()
{
    return Theme{false, ColorScheme::fromSeed(kLightSeed, false), QColor::fromRgba(0xFFF5F5F7), TypeScale::material3(),
                 kFontFamily};
}

Theme Theme::dark()
{
    // The trailing 1.0 is the darkness, which the light theme leaves at its default of 0.
    return Theme{
        true, ColorScheme::fromSeed(kDarkSeed, true), QColor::fromRgba(0xFF1E1E1E), TypeScale::material3(), kFontFamily,
        1.0};
}

Theme Theme::interpolate(const Theme& from, const Theme& to, double t)
{
    Theme result = to;
    result.colors = ColorScheme::interpolate(from.colors, to.colors, t);
    result.pageBackground = blendColors(from.pageBackground, to.pageBackground, t);
    // Blended from the starting value, which need not be 0 or 1: from 0.4 to 0 at t 0.5 gives 0.2.
    result.darkness = from.darkness + (to.darkness - from.darkness) * t;
    return result;
}

QColor Theme::darkOrLight(QRgb darkColor, QRgb lightColor) const
{
    return blendColors(QColor::fromRgba(lightColor), QColor::fromRgba(darkColor), darkness);
}

QColor Theme::selectionColor() const
{
    return withOpacity(colors.primary(), 0.4);
}

QColor Theme::disabledContentColor() const
{
    return withOpacity(colors.onSurface(), 0.38);
}

// Mixes each channel separately and rounds to nearest, so 0 to 255 at 0.5 gives 128. A t outside
// 0..1 can leave the valid channel range.
QColor blendColors(const QColor& from, const QColor& to, double t)
{
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

// Replaces the colour's alpha instead of multiplying it.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
