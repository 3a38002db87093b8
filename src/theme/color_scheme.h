/*
 * Holds a finished colour scheme as a flat array of RGBA values indexed by role. The static
 * functions fill the array, either from a seed or by blending two schemes, and the accessors only
 * read it, so a scheme can be copied and kept like any plain value. The order of the roles ties
 * the enum, the array and the accessors together.
 */
#pragma once

#include <QColor>
#include <QRgb>
#include <array>

// The Material 3 colour roles used by the program.
enum class ColorRole {
    // The enumerators count up from 0 and serve as array indices, so none may be given a value of
    // its own. A new role goes before Count and needs a row in kRoleTones, or the build stops at
    // the static_assert there.
    Primary,
    OnPrimary,
    PrimaryContainer,
    OnPrimaryContainer,
    // Takes the primary palette with the two tones swapped: 80 in a light scheme and 40 in a dark
    // one.
    InversePrimary,
    Secondary,
    OnSecondary,
    SecondaryContainer,
    OnSecondaryContainer,
    Tertiary,
    OnTertiary,
    TertiaryContainer,
    OnTertiaryContainer,
    Error,
    OnError,
    ErrorContainer,
    OnErrorContainer,
    Surface,
    OnSurface,
    SurfaceVariant,
    OnSurfaceVariant,
    // From here to SurfaceContainerHighest the tones step away from the extreme: 100 down to 90 in
    // a light scheme, 4 up to 22 in a dark one.
    SurfaceContainerLowest,
    SurfaceContainerLow,
    SurfaceContainer,
    SurfaceContainerHigh,
    SurfaceContainerHighest,
    InverseSurface,
    InverseOnSurface,
    Outline,
    OutlineVariant,
    // Shadow and Scrim have tone 0 in both brightnesses.
    Shadow,
    Scrim,
    // Not a role but the number of them, 32 here; it sizes the array and must stay last.
    Count
};

// A Material 3 colour scheme, derived from one seed colour by the tonal-spot scheme.
class ColorScheme {
public:
    static ColorScheme fromSeed(QRgb seed, bool dark);

    bool isDark() const { return _dark; }
    // The role must be a real one, as Count would index past the end. fromRgba() keeps the stored
    // alpha, which a QColor built directly from a QRgb would ignore.
    QColor color(ColorRole role) const { return QColor::fromRgba(_colors[static_cast<int>(role)]); }

    QColor primary() const { return color(ColorRole::Primary); }
    QColor onPrimary() const { return color(ColorRole::OnPrimary); }
    QColor primaryContainer() const { return color(ColorRole::PrimaryContainer); }
    QColor onPrimaryContainer() const { return color(ColorRole::OnPrimaryContainer); }
    QColor inversePrimary() const { return color(ColorRole::InversePrimary); }
    QColor secondary() const { return color(ColorRole::Secondary); }
    QColor onSecondary() const { return color(ColorRole::OnSecondary); }
    QColor secondaryContainer() const { return color(ColorRole::SecondaryContainer); }
    QColor onSecondaryContainer() const { return color(ColorRole::OnSecondaryContainer); }
    QColor tertiary() const { return color(ColorRole::Tertiary); }
    QColor onTertiary() const { return color(ColorRole::OnTertiary); }
    QColor tertiaryContainer() const { return color(ColorRole::TertiaryContainer); }
    QColor onTertiaryContainer() const { return color(ColorRole::OnTertiaryContainer); }
    QColor error() const { return color(ColorRole::Error); }
    QColor onError() const { return color(ColorRole::OnError); }
    QColor errorContainer() const { return color(ColorRole::ErrorContainer); }
    QColor onErrorContainer() const { return color(ColorRole::OnErrorContainer); }
    QColor surface() const { return color(ColorRole::Surface); }
    QColor onSurface() const { return color(ColorRole::OnSurface); }
    QColor surfaceVariant() const { return color(ColorRole::SurfaceVariant); }
    QColor onSurfaceVariant() const { return color(ColorRole::OnSurfaceVariant); }
    QColor surfaceContainerLowest() const { return color(ColorRole::SurfaceContainerLowest); }
    QColor surfaceContainerLow() const { return color(ColorRole::SurfaceContainerLow); }
    QColor surfaceContainer() const { return color(ColorRole::SurfaceContainer); }
    QColor surfaceContainerHigh() const { return color(ColorRole::SurfaceContainerHigh); }
    QColor surfaceContainerHighest() const { return color(ColorRole::SurfaceContainerHighest); }
    QColor inverseSurface() const { return color(ColorRole::InverseSurface); }
    QColor inverseOnSurface() const { return color(ColorRole::InverseOnSurface); }
    QColor outline() const { return color(ColorRole::Outline); }
    QColor outlineVariant() const { return color(ColorRole::OutlineVariant); }
    QColor shadow() const { return color(ColorRole::Shadow); }
    QColor scrim() const { return color(ColorRole::Scrim); }

    // Every role blended from `from` to `to` by t in 0..1; the brightness is `to`'s.
    static ColorScheme interpolate(const ColorScheme& from, const ColorScheme& to, double t);

private:
    bool _dark = false;
    // Zero is transparent black, which is what a default-constructed scheme returns for every
    // role.
    std::array<QRgb, static_cast<int>(ColorRole::Count)> _colors{};
};
