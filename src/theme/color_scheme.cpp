#include "theme/color_scheme.h"

#include <cmath>

namespace {
// Provisional tone mapping in HSL until the tonal-spot derivation lands.
QRgb tone(QRgb seed, double chroma, double t)
{
    QColor c = QColor::fromRgb(seed).toHsl();
    return QColor::fromHslF(c.hslHueF() < 0 ? 0 : c.hslHueF(), std::min(1.0, chroma / 48.0), t / 100.0).rgba();
}
}  // namespace

ColorScheme ColorScheme::fromSeed(QRgb seed, bool dark)
{
    ColorScheme scheme;
    scheme._dark = dark;
    auto set = [&](ColorRole role, double chroma, double light, double darkTone) {
        scheme._colors[static_cast<int>(role)] = tone(seed, chroma, dark ? darkTone : light);
    };
    set(ColorRole::Primary, 36, 40, 80);
    set(ColorRole::OnPrimary, 36, 100, 20);
    set(ColorRole::PrimaryContainer, 36, 90, 30);
    set(ColorRole::OnPrimaryContainer, 36, 30, 90);
    set(ColorRole::InversePrimary, 36, 80, 40);
    set(ColorRole::Surface, 6, 98, 6);
    set(ColorRole::OnSurface, 6, 10, 90);
    set(ColorRole::OnSurfaceVariant, 8, 30, 80);
    set(ColorRole::SurfaceContainerLow, 6, 96, 10);
    set(ColorRole::SurfaceContainer, 6, 94, 12);
    set(ColorRole::SurfaceContainerHigh, 6, 92, 17);
    set(ColorRole::InverseSurface, 6, 20, 90);
    set(ColorRole::InverseOnSurface, 6, 95, 20);
    set(ColorRole::Outline, 8, 50, 60);
    set(ColorRole::OutlineVariant, 8, 80, 30);
    scheme._colors[static_cast<int>(ColorRole::Shadow)] = qRgb(0, 0, 0);
    scheme._colors[static_cast<int>(ColorRole::Scrim)] = qRgb(0, 0, 0);
    return scheme;
}

ColorScheme ColorScheme::interpolate(const ColorScheme& from, const ColorScheme& to, double t)
{
    ColorScheme result;
    result._dark = to._dark;
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    for (size_t i = 0; i < result._colors.size(); ++i) {
        const QRgb a = from._colors[i];
        const QRgb b = to._colors[i];
        result._colors[i] = qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)),
                                  mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
    }
    return result;
}
