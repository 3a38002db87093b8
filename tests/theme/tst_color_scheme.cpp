/*
 * Checks the colour schemes made from a seed colour, and the hue, chroma and tone arithmetic
 * beneath them, against tables of expected values and against properties that hold for whole
 * ranges of input. Qt Test runs a _data() slot before the slot of the same name, then runs the
 * latter once per row, so the columns declared in one must match the QFETCH lines of the other.
 * The two scheme tables share their columns and their check through addSchemeColumns() and
 * verifySchemeColor(). Those colours may differ by one step per channel and tones by half a unit,
 * while the bad-input rows must match exactly.
 */
#include "theme/color_scheme.h"
#include "theme/hct/hct_color.h"
#include "theme/hct/hct_solver.h"
#include "theme/hct/srgb.h"
#include "theme/hct/tonal_palette.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>

namespace {

// Names a role for row names and failure messages. The array is indexed by the enum's value, so
// its order must follow ColorRole; two swapped names would still compile and only mislabel rows.
const char* roleName(ColorRole role)
{
    static const char* const names[] = {"primary",
                                        "onPrimary",
                                        "primaryContainer",
                                        "onPrimaryContainer",
                                        "inversePrimary",
                                        "secondary",
                                        "onSecondary",
                                        "secondaryContainer",
                                        "onSecondaryContainer",
                                        "tertiary",
                                        "onTertiary",
                                        "tertiaryContainer",
                                        "onTertiaryContainer",
                                        "error",
                                        "onError",
                                        "errorContainer",
                                        "onErrorContainer",
                                        "surface",
                                        "onSurface",
                                        "surfaceVariant",
                                        "onSurfaceVariant",
                                        "surfaceContainerLowest",
                                        "surfaceContainerLow",
                                        "surfaceContainer",
                                        "surfaceContainerHigh",
                                        "surfaceContainerHighest",
                                        "inverseSurface",
                                        "inverseOnSurface",
                                        "outline",
                                        "outlineVariant",
                                        "shadow",
                                        "scrim"};
    // Stops the build when a role is added without a name. It compares the counts, not the order.
    static_assert(std::size(names) == static_cast<size_t>(ColorRole::Count));
    // Count is not a valid argument: it would index one past the last name.
    return names[static_cast<int>(role)];
}

// Pads to eight digits, so the alpha channel shows and leading zeros are kept. The upper-casing
// covers the prefix too: 0xFF0066FF reads 0XFF0066FF.
QString hex(QRgb rgb)
{
    return QStringLiteral("0x%1").arg(rgb, 8, 16, QLatin1Char('0')).toUpper();
}

// The largest difference of the four channels, not their sum: 0xFF4A5D92 and 0xFF4B5C92 differ by
// 1 in red and 1 in green, which gives 1. Alpha counts like the others.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Being a macro, it lets QVERIFY2 report the line of use and return from the function that uses
// it, so nothing after it there runs on failure. The arguments appear in both the condition and
// the message and may be evaluated twice, so they must have no side effects.
#define COMPARE_WITHIN_ONE(actual, expected)                                                                           \
    QVERIFY2(channelDistance(actual, expected) <= 1,                                                                   \
             qPrintable(QStringLiteral("got %1, expected %2").arg(hex(actual), hex(expected))))

struct RoleColor {
    ColorRole role;
    QRgb expected;
};

// The list does not own its elements. The schemes below are temporaries built in the call, so
// their colours last until addSchemeRows() returns; a copy kept for later would point at an array
// that is gone.
struct SchemeExpectation {
    QRgb seed;
    bool dark;
    std::initializer_list<RoleColor> colors;
};

// Adds one row per listed role, so a scheme is checked only for the roles it lists.
// addSchemeColumns() must have run before, and the row name joins seed, scheme and role, as in
// "0XFF0000FF dark primary".
void addSchemeRows(const SchemeExpectation& scheme)
{
    for (const RoleColor& entry : scheme.colors) {
        const QString row =
            QStringLiteral("%1 %2 %3").arg(hex(scheme.seed), scheme.dark ? "dark" : "light", roleName(entry.role));
        // The values go in the order of the columns, and each must have its column's type, hence
        // the role as an int.
        QTest::newRow(qPrintable(row)) << scheme.seed << scheme.dark << int(entry.role) << entry.expected;
    }
}

// Checks one row of addSchemeColumns().
void verifySchemeColor()
{
    QFETCH(QRgb, seed);
    QFETCH(bool, dark);
    QFETCH(int, role);
    QFETCH(QRgb, expected);

    // The scheme is made anew for each row, so a row can be run by itself.
    const ColorScheme scheme = ColorScheme::fromSeed(seed, dark);
    QCOMPARE(scheme.isDark(), dark);
    COMPARE_WITHIN_ONE(scheme.color(ColorRole(role)).rgba(), expected);
}

// Has to run before the first row is added. The order here is the order in which rows stream their
// values.
void addSchemeColumns()
{
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("role");
    QTest::addColumn<QRgb>("expected");
}

// The light and dark tone of every role.
struct RoleTone {
    ColorRole role;
    double light;
    double dark;
};

// Tones run from 0, black, to 100, white. An accent and the role drawn on it stay 60 apart in both
// schemes: Primary and OnPrimary are 40 and 100 in light, 80 and 20 in dark; a container and its
// text are 90 and 30, then 30 and 90. A role's tone is tested only if it has an entry here.
constexpr RoleTone kRoleTones[] = {
    {ColorRole::Primary, 40, 80},
    {ColorRole::OnPrimary, 100, 20},
    {ColorRole::PrimaryContainer, 90, 30},
    {ColorRole::OnPrimaryContainer, 30, 90},
    {ColorRole::InversePrimary, 80, 40},
    {ColorRole::Secondary, 40, 80},
    {ColorRole::OnSecondary, 100, 20},
    {ColorRole::SecondaryContainer, 90, 30},
    {ColorRole::OnSecondaryContainer, 30, 90},
    {ColorRole::Tertiary, 40, 80},
    {ColorRole::OnTertiary, 100, 20},
    {ColorRole::TertiaryContainer, 90, 30},
    {ColorRole::OnTertiaryContainer, 30, 90},
    {ColorRole::Error, 40, 80},
    {ColorRole::OnError, 100, 20},
    {ColorRole::ErrorContainer, 90, 30},
    {ColorRole::OnErrorContainer, 30, 90},
    {ColorRole::Surface, 98, 6},
    {ColorRole::OnSurface, 10, 90},
    {ColorRole::SurfaceVariant, 90, 30},
    {ColorRole::OnSurfaceVariant, 30, 80},
    {ColorRole::SurfaceContainerLowest, 100, 4},
    {ColorRole::SurfaceContainerLow, 96, 10},
    {ColorRole::SurfaceContainer, 94, 12},
    {ColorRole::SurfaceContainerHigh, 92, 17},
    {ColorRole::SurfaceContainerHighest, 90, 22},
    {ColorRole::InverseSurface, 20, 90},
    {ColorRole::InverseOnSurface, 95, 20},
    {ColorRole::Outline, 50, 60},
    {ColorRole::OutlineVariant, 80, 30},
    {ColorRole::Shadow, 0, 0},
    {ColorRole::Scrim, 0, 0},
};

}  // namespace

class TestColorScheme : public QObject {
    Q_OBJECT

private slots:
    void matchesTheProgramsReferenceSchemes_data();
    void matchesTheProgramsReferenceSchemes();
    void matchesPublishedTonalSpotSchemes_data();
    void matchesPublishedTonalSpotSchemes();
    void everyRoleHasItsTone_data();
    void everyRoleHasItsTone();
    void cam16OfThePrimaries_data();
    void cam16OfThePrimaries();
    void hctRoundTrip_data();
    void hctRoundTrip();
    void paletteKeepsHueAndToneWhenChromaIsOutOfGamut_data();
    void paletteKeepsHueAndToneWhenChromaIsOutOfGamut();
    void reducedChromaLiesOnTheGamutBoundary_data();
    void reducedChromaLiesOnTheGamutBoundary();
    void solverToleratesBadInput_data();
    void solverToleratesBadInput();
    void interpolateBlendsEveryRole();
};

void TestColorScheme::matchesTheProgramsReferenceSchemes_data()
{
    addSchemeColumns();
    // roles[i] belongs to values[i] of each row below, so a role moved or inserted here means the
    // same change in all four lists of colours.
    const ColorRole roles[] = {
        ColorRole::Primary,          ColorRole::PrimaryContainer,    ColorRole::OnPrimaryContainer,
        ColorRole::Surface,          ColorRole::OnSurface,           ColorRole::OnSurfaceVariant,
        ColorRole::SurfaceContainer, ColorRole::SurfaceContainerLow, ColorRole::InverseSurface,
        ColorRole::OutlineVariant};
    struct Row {
        QRgb seed;
        bool dark;
        // The size must match the number of roles. A colour left out of a list would become 0,
        // whose alpha of 0 fails against an opaque colour.
        QRgb values[10];
    };
    // The light and dark schemes of a seed share colours where their tones meet: for 0xFF0066FF,
    // 0xFF314578 is OnPrimaryContainer in light and PrimaryContainer in dark, both tone 30 in
    // kRoleTones.
    const Row rows[] = {
        {0xFF0066FF,
         false,
         {0xFF4A5D92, 0xFFDAE1FF, 0xFF314578, 0xFFFAF8FF, 0xFF1A1B21, 0xFF45464F, 0xFFEEEDF4, 0xFFF4F3FA, 0xFF2F3036,
          0xFFC5C6D0}},
        {0xFF0A84FF,
         true,
         {0xFFAAC7FF, 0xFF274777, 0xFFD6E3FF, 0xFF111318, 0xFFE2E2E9, 0xFFC4C6D0, 0xFF1D2024, 0xFF191C20, 0xFFE2E2E9,
          0xFF44474E}},
        {0xFF0066FF,
         true,
         {0xFFB3C5FF, 0xFF314578, 0xFFDAE1FF, 0xFF121318, 0xFFE3E2E9, 0xFFC5C6D0, 0xFF1E1F25, 0xFF1A1B21, 0xFFE3E2E9,
          0xFF45464F}},
        {0xFF0A84FF,
         false,
         {0xFF405F90, 0xFFD6E3FF, 0xFF274777, 0xFFF9F9FF, 0xFF191C20, 0xFF44474E, 0xFFEDEDF4, 0xFFF3F3FA, 0xFF2E3036,
          0xFFC4C6D0}},
    };
    for (const Row& row : rows) {
        for (size_t i = 0; i < std::size(roles); ++i) {
            const QString name =
                QStringLiteral("%1 %2 %3").arg(hex(row.seed), row.dark ? "dark" : "light", roleName(roles[i]));
            QTest::newRow(qPrintable(name)) << row.seed << row.dark << int(roles[i]) << row.values[i];
        }
    }
}

void TestColorScheme::matchesTheProgramsReferenceSchemes()
{
    verifySchemeColor();
}

// Expectations published with the reference implementation of the tonal-spot scheme
// (standard contrast), for seeds other than the program's own.
void TestColorScheme::matchesPublishedTonalSpotSchemes_data()
{
    addSchemeColumns();
    using R = ColorRole;
    // OnSecondary, OnTertiary and OnError are tone 100 in a light scheme, and that tone is white
    // whatever the hue.
    addSchemeRows({0xFF0000FF,
                   false,
                   {{R::Primary, 0xFF555992},
                    {R::PrimaryContainer, 0xFFE0E0FF},
                    {R::Surface, 0xFFFBF8FF},
                    {R::OnSurface, 0xFF1B1B21},
                    {R::OnSecondary, 0xFFFFFFFF},
                    {R::OnTertiary, 0xFFFFFFFF},
                    {R::OnError, 0xFFFFFFFF}}});
    addSchemeRows({0xFF0000FF,
                   true,
                   {{R::Primary, 0xFFBEC2FF},
                    {R::PrimaryContainer, 0xFF3E4278},
                    {R::OnPrimaryContainer, 0xFFE0E0FF},
                    {R::OnTertiaryContainer, 0xFFFFD8EE},
                    {R::OnSecondary, 0xFF2E2F42},
                    {R::OnTertiary, 0xFF46263B},
                    {R::OnError, 0xFF690005},
                    {R::Surface, 0xFF131318},
                    {R::OnSurface, 0xFFE4E1E9}}});
    // The seed need not be a colour of its own scheme: 0xFF6750A4 gives the Primary 0xFF65558F,
    // because the role, not the seed, sets the tone.
    addSchemeRows({0xFF6750A4,
                   false,
                   {{R::Primary, 0xFF65558F},
                    {R::Secondary, 0xFF625B71},
                    {R::Tertiary, 0xFF7E5260},
                    {R::Surface, 0xFFFDF7FF},
                    {R::OnSurface, 0xFF1D1B20}}});
    addSchemeRows({0xFF6750A4,
                   true,
                   {{R::Primary, 0xFFCFBDFE},
                    {R::Secondary, 0xFFCBC2DB},
                    {R::Tertiary, 0xFFEFB8C8},
                    {R::Surface, 0xFF141218},
                    {R::OnSurface, 0xFFE6E0E9}}});
    // This list and the dark one after it name all roles but the five surface containers. Two of
    // those five are in the program's own table, and everyRoleHasItsTone() covers the tones of all
    // five.
    addSchemeRows({0xFFFA2BEC,
                   false,
                   {{R::Primary, 0xFF814C77},
                    {R::OnPrimary, 0xFFFFFFFF},
                    {R::PrimaryContainer, 0xFFFFD7F3},
                    {R::OnPrimaryContainer, 0xFF67355E},
                    {R::Secondary, 0xFF6E5868},
                    {R::OnSecondary, 0xFFFFFFFF},
                    {R::SecondaryContainer, 0xFFF8DAEE},
                    {R::OnSecondaryContainer, 0xFF554050},
                    {R::Tertiary, 0xFF815343},
                    {R::OnTertiary, 0xFFFFFFFF},
                    {R::TertiaryContainer, 0xFFFFDBD0},
                    {R::OnTertiaryContainer, 0xFF663C2D},
                    {R::Error, 0xFFBA1A1A},
                    {R::OnError, 0xFFFFFFFF},
                    {R::ErrorContainer, 0xFFFFDAD6},
                    {R::OnErrorContainer, 0xFF93000A},
                    {R::Surface, 0xFFFFF7F9},
                    {R::OnSurface, 0xFF201A1E},
                    {R::SurfaceVariant, 0xFFEEDEE7},
                    {R::OnSurfaceVariant, 0xFF4E444B},
                    {R::Outline, 0xFF80747B},
                    {R::OutlineVariant, 0xFFD2C2CB},
                    {R::Shadow, 0xFF000000},
                    {R::Scrim, 0xFF000000},
                    {R::InverseSurface, 0xFF362E33},
                    {R::InverseOnSurface, 0xFFFAEDF3},
                    {R::InversePrimary, 0xFFF3B2E4}}});
    // Colours of the light list come back under other roles: its InversePrimary, 0xFFF3B2E4, is
    // Primary here, both tone 80. SurfaceVariant and OutlineVariant are equal here because both
    // are tone 30 in dark. The error colours do not follow the seed: OnError is 0xFF690005, as for
    // the blue seed above.
    addSchemeRows({0xFFFA2BEC,
                   true,
                   {{R::Primary, 0xFFF3B2E4},
                    {R::OnPrimary, 0xFF4D1F47},
                    {R::PrimaryContainer, 0xFF67355E},
                    {R::OnPrimaryContainer, 0xFFFFD7F3},
                    {R::Secondary, 0xFFDBBED1},
                    {R::OnSecondary, 0xFF3E2A39},
                    {R::SecondaryContainer, 0xFF554050},
                    {R::OnSecondaryContainer, 0xFFF8DAEE},
                    {R::Tertiary, 0xFFF5B9A5},
                    {R::OnTertiary, 0xFF4C2619},
                    {R::TertiaryContainer, 0xFF663C2D},
                    {R::OnTertiaryContainer, 0xFFFFDBD0},
                    {R::Error, 0xFFFFB4AB},
                    {R::OnError, 0xFF690005},
                    {R::ErrorContainer, 0xFF93000A},
                    {R::OnErrorContainer, 0xFFFFDAD6},
                    {R::Surface, 0xFF181216},
                    {R::OnSurface, 0xFFECDFE5},
                    {R::SurfaceVariant, 0xFF4E444B},
                    {R::OnSurfaceVariant, 0xFFD2C2CB},
                    {R::Outline, 0xFF9A8D95},
                    {R::OutlineVariant, 0xFF4E444B},
                    {R::Shadow, 0xFF000000},
                    {R::Scrim, 0xFF000000},
                    {R::InverseSurface, 0xFFECDFE5},
                    {R::InverseOnSurface, 0xFF362E33},
                    {R::InversePrimary, 0xFF814C77}}});
}

void TestColorScheme::matchesPublishedTonalSpotSchemes()
{
    verifySchemeColor();
}

// Crosses 8 seeds, 2 schemes and 32 roles into 512 rows. The columns are its own, since a row
// expects a tone here and not a colour.
void TestColorScheme::everyRoleHasItsTone_data()
{
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("role");
    QTest::addColumn<double>("tone");

    // Saturated seeds across the hue circle, plus seeds without any hue.
    const QRgb seeds[] = {0xFF0066FF, 0xFFFF0000, 0xFF00FF00, 0xFFFFD500,
                          0xFF8000FF, 0xFF000000, 0xFFFFFFFF, 0xFF808080};
    for (QRgb seed : seeds) {
        for (bool dark : {false, true}) {
            for (const RoleTone& entry : kRoleTones) {
                const QString name =
                    QStringLiteral("%1 %2 %3").arg(hex(seed), dark ? "dark" : "light", roleName(entry.role));
                QTest::newRow(qPrintable(name)) << seed << dark << int(entry.role) << (dark ? entry.dark : entry.light);
            }
        }
    }
}

// Measures the finished colour instead of comparing it with a table, so it holds for seeds that
// have no reference values. A seed may change a role's hue and chroma but not its tone.
void TestColorScheme::everyRoleHasItsTone()
{
    QFETCH(QRgb, seed);
    QFETCH(bool, dark);
    QFETCH(int, role);
    QFETCH(double, tone);

    const QColor color = ColorScheme::fromSeed(seed, dark).color(ColorRole(role));
    // The tone says nothing about opacity, so that is checked on its own.
    QCOMPARE(color.alpha(), 255);
    const double lstar = hct::lstarOf(color.rgba());
    // Channels of eight bits cannot hit each tone exactly, hence the half unit: the grey closest
    // to tone 50, 0xFF777777, has an L* of about 50.03.
    QVERIFY2(std::abs(lstar - tone) <= 0.5,
             qPrintable(QStringLiteral("%1 has L* %2").arg(hex(color.rgba())).arg(lstar)));
}

// CAM16 coordinates of the sRGB primaries published with the reference implementation.
void TestColorScheme::cam16OfThePrimaries_data()
{
    QTest::addColumn<QRgb>("rgb");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");

    QTest::newRow("red") << QRgb(0xFFFF0000) << 27.408 << 113.357;
    QTest::newRow("green") << QRgb(0xFF00FF00) << 142.139 << 108.410;
    QTest::newRow("blue") << QRgb(0xFF0000FF) << 282.788 << 87.230;
    // White is not free of chroma in CAM16: under these viewing conditions the eye is not taken as
    // fully adapted to the white, which leaves 2.869 and so a hue as well.
    QTest::newRow("white") << QRgb(0xFFFFFFFF) << 209.492 << 2.869;
    // Black has no lightness, so its chroma and hue are expected as plain zeros.
    QTest::newRow("black") << QRgb(0xFF000000) << 0.0 << 0.0;
}

void TestColorScheme::cam16OfThePrimaries()
{
    QFETCH(QRgb, rgb);
    QFETCH(double, hue);
    QFETCH(double, chroma);

    const hct::HctColor color = hct::HctColor::fromRgb(rgb);
    // The difference is not wrapped at 360, so a hue of 359.9999 would fail against black's 0. The
    // other hues in the table lie far from that seam.
    QVERIFY2(std::abs(color.hue - hue) < 0.001, qPrintable(QString::number(color.hue, 'f', 4)));
    QVERIFY2(std::abs(color.chroma - chroma) < 0.001, qPrintable(QString::number(color.chroma, 'f', 4)));
}

void TestColorScheme::hctRoundTrip_data()
{
    QTest::addColumn<QRgb>("rgb");

    // The corners of the RGB cube, greys, the seeds used by the scheme tables, and colours one
    // step away from black and white.
    const QRgb colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF777777,
                           0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFF0066FF, 0xFF0A84FF, 0xFF6750A4,
                           0xFFFA2BEC, 0xFF123456, 0xFFFEDCBA, 0xFF010101, 0xFFFEFEFE};
    for (QRgb rgb : colors)
        QTest::newRow(qPrintable(hex(rgb))) << rgb;
}

void TestColorScheme::hctRoundTrip()
{
    QFETCH(QRgb, rgb);

    const hct::HctColor color = hct::HctColor::fromRgb(rgb);
    // toRgb() has to find a colour again from hue, chroma and tone, so rounding may move a channel
    // by one step.
    COMPARE_WITHIN_ONE(color.toRgb(), rgb);
}

// The palette of pure blue at its own (large) chroma: most tones cannot reach that chroma
// and fall back to the most chromatic blue of the tone. Values published with the reference
// implementation.
void TestColorScheme::paletteKeepsHueAndToneWhenChromaIsOutOfGamut_data()
{
    QTest::addColumn<double>("tone");
    QTest::addColumn<QRgb>("expected");

    // Up to tone 30 nearly all the light comes from the blue channel. It is full by tone 40, so
    // from there red and green must rise to lighten the colour, which costs chroma, until tone 100
    // is white.
    const struct {
        double tone;
        QRgb rgb;
    } rows[] = {{0, 0xFF000000},  {3, 0xFF00003C},  {10, 0xFF00006E}, {20, 0xFF0001AC}, {30, 0xFF0000EF},
                {40, 0xFF343DFF}, {50, 0xFF5A64FF}, {60, 0xFF7C84FF}, {70, 0xFF9DA3FF}, {80, 0xFFBEC2FF},
                {90, 0xFFE0E0FF}, {95, 0xFFF1EFFF}, {99, 0xFFFFFBFF}, {100, 0xFFFFFFFF}};
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QStringLiteral("tone %1").arg(row.tone))) << row.tone << row.rgb;
}

void TestColorScheme::paletteKeepsHueAndToneWhenChromaIsOutOfGamut()
{
    QFETCH(double, tone);
    QFETCH(QRgb, expected);

    // These are the hue 282.788 and chroma 87.230 that cam16OfThePrimaries() expects for blue. The
    // palette is asked for that same chroma at each tone.
    const hct::HctColor blue = hct::HctColor::fromRgb(0xFF0000FF);
    const hct::TonalPalette palette(blue.hue, blue.chroma);
    COMPARE_WITHIN_ONE(palette.tone(tone), expected);
}

// Whenever the solver gives less chroma than asked, it is because no displayable colour of
// that hue and tone has more: one channel is then at its limit.
void TestColorScheme::reducedChromaLiesOnTheGamutBoundary_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");

    // Makes 8 × 3 × 6 = 144 rows. No sRGB colour reaches a chroma of 150, so those rows always
    // need the reduction, while 36 can be met at some hues and tones and not at others.
    for (double hue : {0.0, 25.0, 60.0, 110.0, 142.0, 200.0, 282.0, 330.0}) {
        for (double chroma : {36.0, 84.0, 150.0}) {
            for (double tone : {5.0, 20.0, 40.0, 60.0, 80.0, 95.0}) {
                QTest::newRow(qPrintable(QStringLiteral("h%1 c%2 t%3").arg(hue).arg(chroma).arg(tone)))
                    << hue << chroma << tone;
            }
        }
    }
}

void TestColorScheme::reducedChromaLiesOnTheGamutBoundary()
{
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);

    // The solver returns only a colour, so it is converted back to see which hue, chroma and tone
    // were really reached.
    const QRgb rgb = hct::solveHct(hue, chroma, tone);
    const hct::HctColor result = hct::HctColor::fromRgb(rgb);
    // The tone must hold even where the chroma had to give way.
    QVERIFY2(std::abs(result.tone - tone) <= 0.5, qPrintable(QString::number(result.tone)));
    QVERIFY2(result.chroma <= chroma + 1.0, qPrintable(QString::number(result.chroma)));
    // Falling more than 1 short counts as reduced; less may be rounding. Asked for 150 and given
    // 60, say, the colour must have a channel at 0 or 255, or more chroma would still have been
    // possible.
    if (result.chroma < chroma - 1.0) {
        const bool atLimit = qRed(rgb) == 0 || qGreen(rgb) == 0 || qBlue(rgb) == 0 || qRed(rgb) == 255
                             || qGreen(rgb) == 255 || qBlue(rgb) == 255;
        QVERIFY2(atLimit, qPrintable(hex(rgb)));
    }
    // Close to grey a single step of one channel swings the hue widely, so the hue is compared
    // only above a chroma of 10.
    if (result.chroma > 10.0) {
        // The remainder takes the short way round the circle: 359 against 0 gives -1 and so an
        // error of 1, where a plain difference would give 359.
        const double hueError = std::abs(std::remainder(result.hue - hue, 360.0));
        QVERIFY2(hueError < 2.0, qPrintable(QString::number(result.hue)));
    }
}

void TestColorScheme::solverToleratesBadInput_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    QTest::addColumn<QRgb>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Tones beyond either end give plain white or black, although a chroma of 40 is asked for.
    QTest::newRow("tone above 100") << 30.0 << 40.0 << 140.0 << QRgb(0xFFFFFFFF);
    QTest::newRow("negative tone") << 30.0 << 40.0 << -5.0 << QRgb(0xFF000000);
    QTest::newRow("negative chroma is grey") << 30.0 << -40.0 << 50.0 << hct::grayFromLstar(50.0);
    // Hues are taken modulo 360: 750 is two turns past 30, and -330 in the next row is one turn
    // before it. The expected colour comes from the solver itself, so these rows check that the
    // two hues are treated alike, not what the colour is.
    QTest::newRow("hue past a full turn") << 30.0 + 720.0 << 40.0 << 50.0 << hct::solveHct(30.0, 40.0, 50.0);
    QTest::newRow("negative hue") << -330.0 << 40.0 << 50.0 << hct::solveHct(30.0, 40.0, 50.0);
    QTest::newRow("not-a-number chroma") << 30.0 << nan << 50.0 << hct::grayFromLstar(50.0);
    QTest::newRow("not-a-number tone") << 30.0 << 40.0 << nan << QRgb(0xFF000000);
    // Infinity does not count as a very large chroma. A finite 150 gives the most chromatic colour
    // of the tone, but infinity gives grey, as not-a-number does.
    QTest::newRow("infinite chroma") << 30.0 << inf << 50.0 << hct::grayFromLstar(50.0);
    // An infinite hue has no place on the circle and is treated as hue 0.
    QTest::newRow("infinite hue") << inf << 40.0 << 50.0 << hct::solveHct(0.0, 40.0, 50.0);
}

void TestColorScheme::solverToleratesBadInput()
{
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);
    QFETCH(QRgb, expected);

    // Exact, without the one step of slack used for the scheme tables. Comparing the hex strings
    // makes a failure print colours instead of decimal numbers.
    QCOMPARE(hex(hct::solveHct(hue, chroma, tone)), hex(expected));
}

void TestColorScheme::interpolateBlendsEveryRole()
{
    // The two ends differ in seed as well as in brightness, so the blend also has to carry one hue
    // into another.
    const ColorScheme light = ColorScheme::fromSeed(0xFF0066FF, false);
    const ColorScheme dark = ColorScheme::fromSeed(0xFF0A84FF, true);

    const ColorScheme start = ColorScheme::interpolate(light, dark, 0.0);
    const ColorScheme middle = ColorScheme::interpolate(light, dark, 0.5);
    const ColorScheme end = ColorScheme::interpolate(light, dark, 1.0);
    // The blend already counts as dark at 0.0, where its colours are still those of the light
    // scheme: the flag agrees with the second scheme, not with the colours.
    QVERIFY(start.isDark());
    // Runs over the enum up to Count, so a new role is covered without a change here.
    for (int i = 0; i < int(ColorRole::Count); ++i) {
        const ColorRole role = ColorRole(i);
        QCOMPARE(start.color(role), light.color(role));
        QCOMPARE(end.color(role), dark.color(role));
        const QColor a = light.color(role);
        const QColor b = dark.color(role);
        // Halving by 2.0 keeps the fraction, and the tolerance accepts rounding either way. With
        // Surface reds of 250 and 17 the mean is 133.5, so both 133 and 134 pass.
        QVERIFY2(std::abs(middle.color(role).red() - (a.red() + b.red()) / 2.0) <= 0.5, roleName(role));
        QVERIFY2(std::abs(middle.color(role).green() - (a.green() + b.green()) / 2.0) <= 0.5, roleName(role));
        QVERIFY2(std::abs(middle.color(role).blue() - (a.blue() + b.blue()) / 2.0) <= 0.5, roleName(role));
    }
}

// The test handles only colour values, so a core application is enough and no window system is
// needed.
QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
