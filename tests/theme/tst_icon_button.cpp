/*
 * Drives one icon button inside a white window and checks it mostly through the pixels it leaves
 * there. Each test builds its own scene, puts the button into a state with synthetic events, grabs
 * the window and compares sample points with colours worked out from the same theme. State changes
 * are read back at once, so they have to take effect synchronously; only the tooltip is waited
 * for. Clicks are counted with a signal spy, and the tooltip text is also read back through the
 * accessibility interface.
 */
#include "support/pixel_probe.h"
#include "theme/icon_button.h"
#include "theme/material_tooltip.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

// The window is a member and the button its child, so the button dies with the scene and must not
// be deleted by a test. The theme is set before the button is resized, because the size hint is
// read only once here.
struct ButtonScene {
    SolidBackdrop window{QColor(Qt::white)};
    IconButton* button;
    Theme theme = Theme::light();

    ButtonScene()
    {
        window.resize(300, 200);
        button = new IconButton(QStringLiteral("zoom_in"), 20, QStringLiteral("Aumentar Zoom (Cmd + +)"), &window);
        button->setTheme(theme);
        button->move(100, 60);
        button->resize(button->sizeHint());
        window.show();
    }
    QImage grab() { return pixels::grab(&window); }
    // The 20 px icon sits centred in the 40 px button, hence the inset of 10. With the button at
    // (100, 60) this gives (110, 70), 20 by 20, in window coordinates, which is what a grab of the
    // window needs.
    QRect iconArea() const { return QRect(button->pos() + QPoint(10, 10), QSize(20, 20)); }
    // A point on the round state layer, away from the icon.
    QPoint layerPoint() const { return button->pos() + QPoint(20, 4); }
    // Sent straight to the button, so hovering does not depend on where the real mouse pointer is.
    // The point (20, 20) is the button's centre, given in button, window and screen coordinates.
    void enter()
    {
        QEnterEvent event(QPointF(20, 20), QPointF(button->mapTo(&window, QPoint(20, 20))),
                          QPointF(button->mapToGlobal(QPoint(20, 20))));
        QCoreApplication::sendEvent(button, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(button, &event);
    }
};

}  // namespace

class TestIconButton : public QObject {
    Q_OBJECT

private slots:
    void takesItsTargetSize();
    void paintsTheIconInItsColour_data();
    void paintsTheIconInItsColour();
    void stateLayerShowsHoverAndPress();
    void clicksOnlyWhileEnabled();
    void tooltipShowsBelowInTheMaterialLook();
    void tooltipIsTheAccessibleName();
};

// The first check relies on the scene having resized the button to its hint, so 40 by 40 is the
// default. The second looks at the hint alone: the widget's actual size is not checked after the
// change.
void TestIconButton::takesItsTargetSize()
{
    ButtonScene scene;
    QCOMPARE(scene.button->size(), QSize(40, 40));
    scene.button->setTargetSize(QSize(38, 38));
    QCOMPARE(scene.button->sizeHint(), QSize(38, 38));
}

void TestIconButton::paintsTheIconInItsColour_data()
{
    QTest::addColumn<QColor>("given");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected");  // "given", "default" or "disabled"
    // An invalid QColor stands for "no colour given", and the theme's default icon colour is then
    // expected.
    QTest::newRow("default colour") << QColor() << true << "default";
    QTest::newRow("primary") << Theme::light().colors.primary() << true << "given";
    QTest::newRow("menu grey") << QColor::fromRgba(0xFF424242) << true << "given";
    QTest::newRow("disabled") << Theme::light().colors.primary() << false << "disabled";
}

void TestIconButton::paintsTheIconInItsColour()
{
    QFETCH(QColor, given);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);
    ButtonScene scene;
    scene.button->setIconColor(given);
    scene.button->setEnabled(enabled);
    // Disabled wins over a given colour: that row passes the primary colour and still expects the
    // theme's disabled colour, which is translucent and so has to be blended over the white window
    // first.
    QColor colour = given;
    if (expected == QLatin1String("default"))
        colour = scene.theme.defaultIconColor();
    else if (expected == QLatin1String("disabled"))
        colour = pixels::over(scene.theme.disabledContentColor(), Qt::white);
    const QImage image = scene.grab();
    QVERIFY(pixels::count(image, scene.iconArea(), colour, 1) > 20);
    // Looks for ink in the whole 40 by 40 button. Uniting it with the icon area leaves 20 by 20
    // only if no ink lies outside that area, so an icon drawn too large or off centre fails.
    QCOMPARE(pixels::inkBounds(image, scene.iconArea().adjusted(-10, -10, 10, 10), Qt::white, 8)
                 .united(scene.iconArea())
                 .size(),
             QSize(20, 20));
}

void TestIconButton::stateLayerShowsHoverAndPress()
{
    ButtonScene scene;
    const QColor content = scene.theme.defaultIconColor();
    QVERIFY(pixels::near(scene.grab().pixelColor(scene.layerPoint()), Qt::white, 0));
    scene.enter();
    QVERIFY(
        pixels::near(scene.grab().pixelColor(scene.layerPoint()), pixels::over(withOpacity(content, 0.08), Qt::white)));
    // Round: the button's corner stays clear.
    QVERIFY(pixels::near(scene.grab().pixelColor(scene.button->pos() + QPoint(1, 1)), Qt::white, 0));
    // Pressed while still hovered: the expected layer is 0.10 over plain white, so it replaces the
    // hover layer of 0.08 and does not add to it.
    QTest::mousePress(scene.button, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(
        pixels::near(scene.grab().pixelColor(scene.layerPoint()), pixels::over(withOpacity(content, 0.10), Qt::white)));
    // Both states have to end before the layer can vanish, so the release comes before the leave.
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, QPoint(20, 20));
    scene.leave();
    QVERIFY(pixels::near(scene.grab().pixelColor(scene.layerPoint()), Qt::white, 0));
}

void TestIconButton::clicksOnlyWhileEnabled()
{
    ButtonScene scene;
    QSignalSpy clicked(scene.button, &IconButton::clicked);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicked.count(), 2);
    scene.button->setEnabled(false);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicked.count(), 2);
}

void TestIconButton::tooltipShowsBelowInTheMaterialLook()
{
    ButtonScene scene;
    scene.enter();
    QVERIFY(!MaterialToolTip::visibleBubble());  // not at once: after a short rest
    QTRY_COMPARE(MaterialToolTip::visibleText(), QStringLiteral("Aumentar Zoom (Cmd + +)"));
    QWidget* bubble = MaterialToolTip::visibleBubble();
    // As a child of the window the bubble shares the button's coordinate system, so the two
    // geometries below can be compared directly.
    QCOMPARE(bubble->parentWidget(), &scene.window);
    const QRect box = bubble->geometry();
    const QRect button = scene.button->geometry();
    // QRect::bottom() is the last row inside the rectangle. The button covers rows 60 to 99, so
    // the first row below it is 100 and the bubble starts kGap after that.
    QCOMPARE(box.top(), button.bottom() + 1 + MaterialToolTip::kGap);
    QVERIFY(qAbs(box.center().x() - button.center().x()) <= 1);
    QCOMPARE(box.height(), 24);  // small body line of 16 and 4 above and below

    const QImage image = scene.grab();
    const QColor background = pixels::over(withOpacity(scene.theme.colors.inverseSurface(), 0.9), Qt::white);
    // Four pixels in is still within the side padding of 8, so no letter can cover the sample.
    QVERIFY(pixels::near(image.pixelColor(box.left() + 4, box.center().y()), background));
    const QRect text = box.adjusted(8, 4, -8, -4);
    QVERIFY(pixels::near(pixels::strongestInk(image, text, background), scene.theme.colors.inverseOnSurface(), 8));

    // Qt's own tooltip stays away.
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), scene.button->mapToGlobal(QPoint(20, 20)));
    // Delivered synchronously, so a tooltip shown by Qt itself would already be visible at the
    // next check.
    QCoreApplication::sendEvent(scene.button, &help);
    QVERIFY(!QToolTip::isVisible());

    scene.leave();
    QVERIFY(!MaterialToolTip::visibleBubble());
}

void TestIconButton::tooltipIsTheAccessibleName()
{
    ButtonScene scene;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(scene.button);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Aumentar Zoom (Cmd + +)"));
    // The interface fetched earlier is asked again, so the name has to be read live from the
    // tooltip and not kept from the first query.
    scene.button->setToolTip(QStringLiteral("Modo Mão Ativo (Tecla H)"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Modo Mão Ativo (Tecla H)"));
}

QTEST_MAIN(TestIconButton)
#include "tst_icon_button.moc"
