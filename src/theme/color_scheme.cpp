/*
 * Builds a whole colour scheme from one seed colour. The seed's hue feeds the tonal palettes, a
 * table names a palette and two tones for each role, and fromSeed walks that table to fill the
 * colour array from the light or the dark column. interpolate mixes two finished schemes channel
 * by channel and does not go back to the palettes.
 */
#include "theme/color_scheme.h"

#include "theme/hct/hct_color.h"
#include "theme/hct/tonal_palette.h"

#include <cmath>
#include <iterator>

namespace {

enum class Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

// One row of the table: which tone of `palette` the role takes in a light and in a dark scheme, 0
// being black and 100 white.
struct RoleTone {
    ColorRole role;
    Palette palette;
    double light;
    double dark;
};

// Every role is one tone of one palette, with a tone for each brightness.
constexpr RoleTone kRoleTones[] = {
    {ColorRole::Primary, Palette::Primary, 40, 80},
    {ColorRole::OnPrimary, Palette::Primary, 100, 20},
    {ColorRole::PrimaryContainer, Palette::Primary, 90, 30},
    {ColorRole::OnPrimaryContainer, Palette::Primary, 30, 90},
    {ColorRole::InversePrimary, Palette::Primary, 80, 40},
    {ColorRole::Secondary, Palette::Secondary, 40, 80},
    {ColorRole::OnSecondary, Palette::Secondary, 100, 20},
    {ColorRole::SecondaryContainer, Palette::Secondary, 90, 30},
    {ColorRole::OnSecondaryContainer, Palette::Secondary, 30, 90},
    {ColorRole::Tertiary, Palette::Tertiary, 40, 80},
    {ColorRole::OnTertiary, Palette::Tertiary, 100, 20},
    {ColorRole::TertiaryContainer, Palette::Tertiary, 90, 30},
    {ColorRole::OnTertiaryContainer, Palette::Tertiary, 30, 90},
    {ColorRole::Error, Palette::Error, 40, 80},
    {ColorRole::OnError, Palette::Error, 100, 20},
    {ColorRole::ErrorContainer, Palette::Error, 90, 30},
    {ColorRole::OnErrorContainer, Palette::Error, 30, 90},
    {ColorRole::Surface, Palette::Neutral, 98, 6},
    {ColorRole::OnSurface, Palette::Neutral, 10, 90},
    {ColorRole::SurfaceVariant, Palette::NeutralVariant, 90, 30},
    {ColorRole::OnSurfaceVariant, Palette::NeutralVariant, 30, 80},
    {ColorRole::SurfaceContainerLowest, Palette::Neutral, 100, 4},
    {ColorRole::SurfaceContainerLow, Palette::Neutral, 96, 10},
    {ColorRole::SurfaceContainer, Palette::Neutral, 94, 12},
    {ColorRole::SurfaceContainerHigh, Palette::Neutral, 92, 17},
    {ColorRole::SurfaceContainerHighest, Palette::Neutral, 90, 22},
    {ColorRole::InverseSurface, Palette::Neutral, 20, 90},
    {ColorRole::InverseOnSurface, Palette::Neutral, 95, 20},
    {ColorRole::Outline, Palette::NeutralVariant, 50, 60},
    {ColorRole::OutlineVariant, Palette::NeutralVariant, 80, 30},
    {ColorRole::Shadow, Palette::Neutral, 0, 0},
    {ColorRole::Scrim, Palette::Neutral, 0, 0},
};
// Compares counts only, so it does not notice a role listed twice in place of another. The order
// of the rows is free, as each is stored by its role.
static_assert(std::size(kRoleTones) == static_cast<size_t>(ColorRole::Count), "every role needs a tone");

// The six palettes of the tonal-spot scheme: muted accents around the seed's hue.
struct TonalSpotPalettes {
    hct::TonalPalette primary;
    hct::TonalPalette secondary;
    hct::TonalPalette tertiary;
    hct::TonalPalette neutral;
    hct::TonalPalette neutralVariant;
    hct::TonalPalette error;

    // Each palette takes a hue in degrees and a chroma. Only the hue comes from the seed, so a
    // dull and a vivid seed of the same hue give the same scheme. A seed hue of 330 makes the
    // tertiary hue 390, a full turn past 30. The error palette does not depend on the seed.
    explicit TonalSpotPalettes(const hct::HctColor& seed)
        : primary(seed.hue, 36.0),
          secondary(seed.hue, 16.0),
          tertiary(seed.hue + 60.0, 24.0),
          neutral(seed.hue, 6.0),
          neutralVariant(seed.hue, 8.0),
          error(25.0, 84.0)
    {}

    const hct::TonalPalette& operator[](Palette palette) const
    {
        switch (palette) {
        case Palette::Primary:
            return primary;
        case Palette::Secondary:
            return secondary;
        case Palette::Tertiary:
            return tertiary;
        case Palette::Neutral:
            return neutral;
        case Palette::NeutralVariant:
            return neutralVariant;
        case Palette::Error:
            return error;
        }
        // The enumerators all return above; this gives the function a value for any other number.
        return neutral;
    }
};

}  // namespace

ColorScheme ColorScheme::fromSeed(QRgb seed, bool dark)
{
    const TonalSpotPalettes palettes(hct::HctColor::fromRgb(seed));
    ColorScheme scheme;
    scheme._dark = dark;
    for (const RoleTone& entry : kRoleTones)
        scheme._colors[static_cast<int>(entry.role)] = palettes[entry.palette].tone(dark ? entry.dark : entry.light);
    return scheme;
}

ColorScheme ColorScheme::interpolate(const ColorScheme& from, const ColorScheme& to, double t)
{
    ColorScheme result;
    // A flag has no halfway value, so the result counts as `to` from the start, even at t = 0.
    result._dark = to._dark;
    // Going from 100 to 201 at t = 0.5 gives 150.5, rounded to 151. Keep t within 0..1: beyond it
    // a channel can leave 0..255, and qRgba keeps only the low eight bits.
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    for (size_t i = 0; i < result._colors.size(); ++i) {
        const QRgb a = from._colors[i];
        const QRgb b = to._colors[i];
        result._colors[i] =
            qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
    }
    return result;
}
