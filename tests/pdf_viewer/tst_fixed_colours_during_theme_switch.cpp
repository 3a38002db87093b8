// While the theme switches, the colours that the look fixes for each theme (a dark and a
// light value) blend at the same pace as the scheme colours, instead of jumping at the start.

#include "pdf_viewer/presentation/pages/drop_overlay.h"
#include "pdf_viewer/presentation/widgets/pdf_about_dialog.h"
#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"
#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "support/fakes.h"
#include "support/pixel_probe.h"
#include "theme/theme.h"

#include <QtTest>
#include <functional>

namespace {

// Builds one part in `window` for `theme`; what it answers gives, once the window is
// shown, the spot where the part shows the colour.
using Spot = std::function<QPoint()>;
using PartBuilder = std::function<Spot(QWidget* window, const Theme& theme)>;

Spot toolbar(QWidget* window, const Theme& theme)
{
    auto* bar = new PdfToolbar(window);
    bar->setGeometry(0, 0, window->width(), PdfToolbar::kHeight);
    bar->rebuild({}, {}, theme);
    return [] { return QPoint(60, 26); };  // between the sidebar button and the Open button
}

Spot sidebar(QWidget* window, const Theme& theme)
{
    auto* column = new PdfSidebar(window);
    column->setGeometry(0, 0, PdfSidebar::kWidth, window->height());
    column->rebuild({0, 1}, {}, theme);
    return [window] { return QPoint(100, window->height() - 10); };  // below the (empty) list
}

Spot emptyStateDisc(QWidget* window, const Theme& theme)
{
    auto* state = new PdfEmptyState(window);
    state->setGeometry(window->rect());
    state->rebuild({}, theme);
    return [state] {
        const QRect disc = state->discGeometry();
        return disc.topLeft() + QPoint(disc.width() / 2, 6);  // inside the disc, above the badge
    };
}

Spot aboutCard(QWidget* window, const Theme& theme)
{
    static FakeUrlOpener opener;  // the card is only painted here
    auto* card = new PdfAboutDialog(opener, window);
    card->setGeometry(QRect(QPoint(10, 10), card->sizeHint()));
    card->rebuild(theme);
    return [card] { return card->pos() + QPoint(12, card->height() / 2); };  // inside the border, left of the content
}

}  // namespace

Q_DECLARE_METATYPE(PartBuilder)

class TestFixedColoursDuringThemeSwitch : public QObject {
    Q_OBJECT

private slots:
    void partsBlendWithTheScheme_data();
    void partsBlendWithTheScheme();
    void dropOverlayVeilBlends_data();
    void dropOverlayVeilBlends();
};

void TestFixedColoursDuringThemeSwitch::partsBlendWithTheScheme_data()
{
    QTest::addColumn<PartBuilder>("build");
    QTest::addColumn<QRgb>("dark");
    QTest::addColumn<QRgb>("light");
    QTest::addColumn<double>("t");  // how far the switch from light to dark has come

    const struct {
        const char* name;
        PartBuilder build;
        QRgb dark;
        QRgb light;
    } parts[] = {
        {"toolbar", toolbar, 0xFF282828, 0xFFEBECEF},
        {"sidebar", sidebar, 0xFF252525, 0xFFF0F0F2},
        {"empty-state disc", emptyStateDisc, 0xFF282828, 0xFFFFFFFF},
        {"about card", aboutCard, 0xFF282828, 0xFFFFFFFF},
    };
    for (const auto& part : parts) {
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            QTest::addRow("%s at %g", part.name, t) << part.build << part.dark << part.light << t;
        }
    }
}

void TestFixedColoursDuringThemeSwitch::partsBlendWithTheScheme()
{
    QFETCH(PartBuilder, build);
    QFETCH(QRgb, dark);
    QFETCH(QRgb, light);
    QFETCH(double, t);

    const Theme theme = Theme::interpolate(Theme::light(), Theme::dark(), t);
    SolidBackdrop window(Qt::magenta);
    window.resize(900, 700);
    const Spot spot = build(&window, theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor expected = blendColors(QColor::fromRgba(light), QColor::fromRgba(dark), t);
    const QColor seen = pixels::grab(&window).pixelColor(spot());
    QVERIFY2(pixels::near(seen, expected, 1),
             qPrintable(seen.name() + QStringLiteral(" instead of ") + expected.name()));
}

void TestFixedColoursDuringThemeSwitch::dropOverlayVeilBlends_data()
{
    QTest::addColumn<double>("t");
    QTest::newRow("light") << 0.0;
    QTest::newRow("a quarter of the way") << 0.25;
    QTest::newRow("halfway") << 0.5;
    QTest::newRow("dark") << 1.0;
}

void TestFixedColoursDuringThemeSwitch::dropOverlayVeilBlends()
{
    QFETCH(double, t);
    const QColor below(0x40, 0x80, 0xC0);
    SolidBackdrop window(below);
    window.resize(900, 700);
    auto* overlay = new DropOverlay(&window);
    overlay->setGeometry(window.rect());
    overlay->rebuild(Theme::interpolate(Theme::light(), Theme::dark(), t));
    window.show();
    // White at 85 % in the light theme, black at 85 % in the dark one.
    const QColor veil = withOpacity(blendColors(Qt::white, Qt::black, t), 0.85);
    const QColor expected = pixels::over(veil, below);
    const QColor seen = pixels::grab(&window).pixelColor(4, 4);
    QVERIFY2(pixels::near(seen, expected, 1),
             qPrintable(seen.name() + QStringLiteral(" instead of ") + expected.name()));
}

QTEST_MAIN(TestFixedColoursDuringThemeSwitch)
#include "tst_fixed_colours_during_theme_switch.moc"
