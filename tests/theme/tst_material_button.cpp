/*
 * Checks a text button's three variants, its overridable look, its shadow and its input handling.
 * Tests place a button on a light grey page, change its state with direct events and compare
 * single pixels of a grab with theme colours blended the way the button should blend them. Sample
 * points are chosen to miss the label, the outline or the rounded ends, so they depend on the
 * button's position and on its height of 40. Elevation is checked twice: as the darkness of the
 * page below the button and as the number the button reports.
 */
#include "support/pixel_probe.h"
#include "theme/material_button.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>

// Lets the enum travel through the test table as a column type. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ButtonVariant)

namespace {

// Opaque and not quite white, so white content stays distinct from the page, and the page is the
// base over which translucent colours are blended.
const QColor kPage = QColor::fromRgba(0xFFF5F5F7);

// The window owns the button, which keeps the size hint of its first look. A test that changes the
// look or the icon has to resize it again.
struct ButtonScene {
    SolidBackdrop window{kPage};
    MaterialButton* button;
    Theme theme = Theme::light();

    explicit ButtonScene(ButtonVariant variant, const QString& text = QStringLiteral("Visitar Website"))
    {
        window.resize(400, 200);
        button = new MaterialButton(variant, text, &window);
        button->setTheme(theme);
        button->move(60, 60);
        button->resize(button->sizeHint());
        window.show();
    }
    QImage grab() { return pixels::grab(&window); }
    // The area is inset far enough to leave out the outline and most of the rounded ends. A button
    // 40 high leaves a band of 24 for the label.
    QRect labelArea() const { return button->geometry().adjusted(20, 8, -20, -8); }
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &event);
    }
};

}  // namespace

class TestMaterialButton : public QObject {
    Q_OBJECT

private slots:
    void variantsPaintTheirDefaults_data();
    void variantsPaintTheirDefaults();
    void lookOverridesTheDefaults();
    void elevationCastsAShadowThatRisesOnHover();
    void givenElevationRisesByTwoAndSix();
    void disabledButtonIsDimmedAndInert();
    void contentStaysCentredWhenStretched();
    void clicksOncePerPress();
    void isAnAccessibleButton();
};

// Without an outline the edge is expected in the fill colour. The outlined variant has no fill of
// its own, so the page colour is expected to show through inside it.
void TestMaterialButton::variantsPaintTheirDefaults_data()
{
    const Theme theme = Theme::light();
    QTest::addColumn<ButtonVariant>("variant");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("content");
    QTest::addColumn<QColor>("edge");
    QTest::newRow("elevated") << ButtonVariant::Elevated << theme.colors.surfaceContainerLow() << theme.colors.primary()
                              << theme.colors.surfaceContainerLow();
    QTest::newRow("filled") << ButtonVariant::Filled << theme.colors.primary() << theme.colors.onPrimary()
                            << theme.colors.primary();
    QTest::newRow("outlined") << ButtonVariant::Outlined << kPage << theme.colors.primary() << theme.colors.outline();
}

void TestMaterialButton::variantsPaintTheirDefaults()
{
    QFETCH(ButtonVariant, variant);
    QFETCH(QColor, fill);
    QFETCH(QColor, content);
    QFETCH(QColor, edge);
    ButtonScene scene(variant);
    QCOMPARE(scene.button->height(), 40);
    const QImage image = scene.grab();
    const QRect box = scene.button->geometry();
    // Row 4 lies above the label area, which starts at row 8, so this sample sees pure fill even
    // at the horizontal centre. The next one takes the top row itself, where an outline would be.
    QVERIFY(pixels::near(image.pixelColor(box.center().x(), box.top() + 4), fill));
    QVERIFY(pixels::near(image.pixelColor(box.center().x(), box.top()), edge, 3));
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.labelArea(), fill), content, 8));
    // Fully rounded ends: the corner pixel is the page.
    QVERIFY(pixels::near(image.pixelColor(box.topLeft()), kPage, 3));
}

// Sets the fields of a look against the elevated variant's own defaults and checks that each shows
// in the pixels: a radius of 6 for the round ends, and an elevation of 0 for the shadow.
void TestMaterialButton::lookOverridesTheDefaults()
{
    ButtonScene scene(ButtonVariant::Elevated, QStringLiteral("Abrir PDF"));
    const QColor fill = QColor::fromRgba(0xFF383838);
    const QColor outline = QColor::fromRgba(0xFF484848);
    ButtonLook look;
    look.padding = QMarginsF(14, 10, 14, 10);
    look.cornerRadius = 6;
    look.fill = fill;
    look.outline = outline;
    look.content = Qt::white;
    look.iconSize = 16;
    look.elevation = 0;
    scene.button->setLook(look);
    scene.button->setIconName(QStringLiteral("folder_open"));
    // Needed after both the look and the icon: padding and icon change the hint, and the scene
    // sized the button for the old content.
    scene.button->resize(scene.button->sizeHint());
    QCOMPARE(scene.button->height(), 40);  // 10 + a line of 20 + 10

    const QImage image = scene.grab();
    const QRect box = scene.button->geometry();
    QVERIFY(pixels::near(image.pixelColor(box.left(), box.center().y()), outline, 3));
    QVERIFY(pixels::near(image.pixelColor(box.left() + 3, box.center().y()), fill));
    QVERIFY(!pixels::near(image.pixelColor(box.topLeft()), outline, 40));  // corner radius 6
    // Tells a radius of 6 from fully round ends. The pixel's centre is 2.5 from the arc's centre
    // on each axis, about 3.5 away and so inside 6; with a radius of 20 it would be about 23 away
    // and outside.
    QVERIFY(pixels::near(image.pixelColor(box.left() + 3, box.top() + 3), fill, 40));
    // The icon sits 14 in from the left edge, the label follows after a gap.
    const QRect icon(box.left() + 14, box.center().y() - 8, 16, 16);
    QVERIFY(pixels::count(image, icon, Qt::white, 1) > 10);
    // Starts 38 from the left edge (14 of padding, 16 of icon, 8 of gap), so the white ink found
    // here belongs to the label and not to the icon.
    QVERIFY(pixels::near(pixels::strongestInk(image, box.adjusted(14 + 16 + 8, 8, -14, -8), fill), Qt::white, 8));
    // No elevation: nothing below the button.
    QVERIFY(pixels::near(image.pixelColor(box.center().x(), box.bottom() + 3), kPage, 0));
}

// Compares lightness only, so it does not fix the shadow's exact colour or blur: the page below
// must be darker than normal at rest and darker still while hovered.
void TestMaterialButton::elevationCastsAShadowThatRisesOnHover()
{
    ButtonScene elevated(ButtonVariant::Elevated);
    const QRect box = elevated.button->geometry();
    const QPoint below(box.center().x(), box.bottom() + 4);
    const QColor atRest = elevated.grab().pixelColor(below);
    QVERIFY(atRest.lightness() < kPage.lightness());
    elevated.enter();
    const QColor hovered = elevated.grab().pixelColor(below);
    QVERIFY2(hovered.lightness() < atRest.lightness(),
             qPrintable(QStringLiteral("%1 %2").arg(hovered.lightness()).arg(atRest.lightness())));

    ButtonScene outlined(ButtonVariant::Outlined);
    // The point from the elevated scene can be reused, since both buttons stand at (60, 60) and
    // are 40 high: it is row 103, four below the last row of either.
    QVERIFY(pixels::near(outlined.grab().pixelColor(below), kPage, 0));
}

// Both steps count from the given elevation, not from the current one: with 2 given, hover makes 2
// + 2 = 4 and a press while hovered makes 2 + 6 = 8, not 10.
void TestMaterialButton::givenElevationRisesByTwoAndSix()
{
    ButtonScene scene(ButtonVariant::Elevated);
    ButtonLook look;
    look.withElevation(2);
    scene.button->setLook(look);
    QCOMPARE(scene.button->currentElevation(), 2.0);
    scene.enter();
    QCOMPARE(scene.button->currentElevation(), 4.0);
    QTest::mousePress(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(scene.button->currentElevation(), 8.0);
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
}

void TestMaterialButton::disabledButtonIsDimmedAndInert()
{
    ButtonScene scene(ButtonVariant::Filled);
    QSignalSpy clicked(scene.button, &MaterialButton::clicked);
    scene.button->setEnabled(false);
    const QImage image = scene.grab();
    const QRect box = scene.button->geometry();
    const QColor container = pixels::over(withOpacity(scene.theme.colors.onSurface(), 0.12), kPage);
    QVERIFY(pixels::near(image.pixelColor(box.center().x(), box.top() + 4), container));
    // Blended in two steps, as the disabled content is translucent too and lies on the dimmed
    // container, not on the page.
    const QColor content = pixels::over(scene.theme.disabledContentColor(), container);
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.labelArea(), container), content, 6));
    QVERIFY(pixels::near(image.pixelColor(box.center().x(), box.bottom() + 4), kPage, 0));
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 0);
}

void TestMaterialButton::contentStaysCentredWhenStretched()
{
    ButtonScene scene(ButtonVariant::Outlined, QStringLiteral("Fechar"));
    scene.button->resize(250, 44);
    const QImage image = scene.grab();
    const QRect box = scene.button->geometry();
    // The inset of 4 keeps the outline out of the search. Otherwise the bounds would be those of
    // the button and centred whatever the label did.
    const QRect ink = pixels::inkBounds(image, box.adjusted(4, 4, -4, -4), kPage, 40);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(qAbs(ink.center().x() - box.center().x()) <= 2, qPrintable(QString::number(ink.center().x())));
    // Looser than the horizontal check: "Fechar" has ascenders but no descenders, so its ink sits
    // a little above the middle of its text line.
    QVERIFY(qAbs(ink.center().y() - box.center().y()) <= 3);
}

void TestMaterialButton::clicksOncePerPress()
{
    ButtonScene scene(ButtonVariant::Elevated);
    QSignalSpy clicked(scene.button, &MaterialButton::clicked);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 2);
    // The space key counts as one click like the mouse, which takes the total from 2 to 3.
    scene.button->setFocus();
    QTest::keyClick(scene.button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 3);
    // Pressed, then released outside: no click.
    QTest::mousePress(scene.button, Qt::LeftButton, {}, QPoint(10, 10));
    // The release still goes to the button but lies outside it, so the press is abandoned and the
    // count stays at 3.
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, QPoint(-50, -50));
    QCOMPARE(clicked.count(), 3);
}

// The accessible name is expected to be the label, without the test setting one.
void TestMaterialButton::isAnAccessibleButton()
{
    ButtonScene scene(ButtonVariant::Filled);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(scene.button);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Visitar Website"));
}

QTEST_MAIN(TestMaterialButton)
#include "tst_material_button.moc"
