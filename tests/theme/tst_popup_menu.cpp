/*
 * Opens a popup menu over a plain window and follows a choice from the click or key to the
 * callback. The menu is a child widget that covers the window, so clicks are sent to whatever
 * child lies under the point, and a click beside the panel reaches the menu itself. Closing comes
 * first, then the value is delivered from the event loop, then the menu deletes itself; tests
 * therefore hold it in a guarded pointer and wait. Position and width are free functions and are
 * checked as plain arithmetic, apart from any widget.
 */
#include "support/pixel_probe.h"
#include "theme/popup_menu.h"

#include <QAccessible>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QColor kRedAccent = QColor::fromRgba(0xFFFF5252);
const QColor kGreyIcon = QColor::fromRgba(0xFF9E9E9E);
const QColor kOutline = QColor::fromRgba(0xFFE0E0E0);

// Tests address these entries by index, dividers included: 0 open, 1 close (disabled), 2 divider,
// 3 about, 4 website, 5 divider, 6 exit. Adding or moving an entry shifts the indexes used
// throughout the tests.
QList<PopupMenuEntry> optionsEntries()
{
    return {
        PopupMenuEntry::item(QStringLiteral("open"), QStringLiteral("Abrir PDF..."))
            .withIcon(QStringLiteral("folder_open"), 16, QColor(), 10)
            .withHint(QStringLiteral("Cmd+O"), 10),
        PopupMenuEntry::item(QStringLiteral("close"), QStringLiteral("Fechar Documento"))
            .withIcon(QStringLiteral("close"), 16, kGreyIcon, 10)
            .withEnabled(false),
        PopupMenuEntry::divider(),
        PopupMenuEntry::item(QStringLiteral("about"), QStringLiteral("Sobre o App...")),
        PopupMenuEntry::item(QStringLiteral("website"), QStringLiteral("Visitar Website")),
        PopupMenuEntry::divider(),
        PopupMenuEntry::item(QStringLiteral("exit"), QStringLiteral("Sair do Aplicativo"))
            .withIcon(QStringLiteral("power_settings_new"), 16, kRedAccent, 10)
            .withLabelColor(kRedAccent),
    };
}

// Collects the delivered values in order, so a test can see both a missing and a doubled delivery.
// The guarded pointer turns null once the menu has deleted itself.
struct MenuScene {
    SolidBackdrop window{QColor(Qt::white)};
    QStringList chosen;
    QPointer<PopupMenu> menu;
    Theme theme = Theme::light();

    MenuScene()
    {
        window.resize(600, 500);
        window.show();
    }
    // The callback holds a pointer to the scene and may run after the menu has closed, so the
    // scene has to outlive the pending delivery.
    PopupMenu* open(const QRectF& anchor = QRectF(40, 40, 40, 40), const PopupMenuLook& look = PopupMenuLook())
    {
        menu = PopupMenu::open(&window, anchor, optionsEntries(), look, theme,
                               [this](const QString& value) { chosen << value; });
        return menu;
    }
    // Finds the target by position, as a real click would, so an entry that is covered or
    // misplaced is noticed. A failed check leaves only this helper: the test is marked as failed
    // but its body carries on.
    void click(QPoint inWindow, QWidget* expectedTarget = nullptr)
    {
        QWidget* target = window.childAt(inWindow);
        QVERIFY(target);
        if (expectedTarget)
            QCOMPARE(target, expectedTarget);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, inWindow));
    }
};

}  // namespace

class TestPopupMenu : public QObject {
    Q_OBJECT

private slots:
    void clickedEntryIsDeliveredOnceAfterClosing_data();
    void clickedEntryIsDeliveredOnceAfterClosing();
    void disabledEntriesAndDividersCannotBeChosen_data();
    void disabledEntriesAndDividersCannotBeChosen();
    void keyboardMovesBetweenChoosableEntries();
    void dismissingChoosesNothing_data();
    void dismissingChoosesNothing();
    void windowShortcutsWaitWhileOpen();
    void focusReturnsAfterClosing();

    void position_data();
    void position();
    void width_data();
    void width();
    void staysInsideTheWindow();

    void paintsTheMaterialLook();
    void entriesAreAccessibleMenuItems();
};

void TestPopupMenu::clickedEntryIsDeliveredOnceAfterClosing_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::newRow("open") << 0 << "open";
    QTest::newRow("about") << 3 << "about";
    QTest::newRow("website") << 4 << "website";
    QTest::newRow("exit") << 6 << "exit";
}

void TestPopupMenu::clickedEntryIsDeliveredOnceAfterClosing()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    MenuScene scene;
    PopupMenu* menu = scene.open();
    // Connected before the click, because the signal is emitted while the click is being handled.
    QSignalSpy closed(menu, &PopupMenu::closed);
    scene.click(menu->entryGeometry(index).center());
    QCOMPARE(closed.count(), 1);
    // The raw pointer may still be used here: the menu is hidden at once but deleted only from the
    // event loop, which has not run yet.
    QVERIFY(!menu->isVisible());
    QVERIFY(scene.chosen.isEmpty());  // handed over from the event loop, after closing
    QTRY_COMPARE(scene.chosen, QStringList{value});
    QTRY_VERIFY(scene.menu.isNull());
    // One more round of events after the value has arrived, to show that it is not delivered a
    // second time.
    QCoreApplication::processEvents();
    QCOMPARE(scene.chosen, QStringList{value});
}

void TestPopupMenu::disabledEntriesAndDividersCannotBeChosen_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("disabled close") << 1;
    QTest::newRow("first divider") << 2;
    QTest::newRow("second divider") << 5;
}

void TestPopupMenu::disabledEntriesAndDividersCannotBeChosen()
{
    QFETCH(int, index);
    MenuScene scene;
    PopupMenu* menu = scene.open();
    // Such a click must neither choose nor close. The direct call to choose() then shows that the
    // refusal lies in the menu itself and not only in the mouse handling.
    scene.click(menu->entryGeometry(index).center());
    QVERIFY(!menu->choose(index));
    QCoreApplication::processEvents();
    QVERIFY(scene.chosen.isEmpty());
    QVERIFY(scene.menu && scene.menu->isVisible());
}

void TestPopupMenu::keyboardMovesBetweenChoosableEntries()
{
    MenuScene scene;
    PopupMenu* menu = scene.open();
    // Nothing is highlighted on opening, so the first Down goes to entry 0 and does not skip it.
    QCOMPARE(menu->highlightedIndex(), -1);
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->highlightedIndex(), 0);
    QTest::keyClick(menu, Qt::Key_Down);  // past the disabled entry and the divider
    QCOMPARE(menu->highlightedIndex(), 3);
    QTest::keyClick(menu, Qt::Key_Up);
    QCOMPARE(menu->highlightedIndex(), 0);
    QTest::keyClick(menu, Qt::Key_Up);  // wraps to the last entry
    QCOMPARE(menu->highlightedIndex(), 6);
    QTest::keyClick(menu, Qt::Key_Home);
    QCOMPARE(menu->highlightedIndex(), 0);
    QTest::keyClick(menu, Qt::Key_End);
    QCOMPARE(menu->highlightedIndex(), 6);
    // Up from 6 passes over the divider at 5 and lands on 4, the website entry, which Return then
    // chooses.
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(scene.chosen, QStringList{QStringLiteral("website")});
    QTRY_VERIFY(scene.menu.isNull());
}

void TestPopupMenu::dismissingChoosesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << "escape";
    QTest::newRow("click outside") << "click";
    QTest::newRow("enter with nothing highlighted") << "enter";
}

void TestPopupMenu::dismissingChoosesNothing()
{
    QFETCH(QString, how);
    MenuScene scene;
    PopupMenu* menu = scene.open();
    if (how == QLatin1String("escape"))
        QTest::keyClick(menu, Qt::Key_Escape);
    else if (how == QLatin1String("click"))
        scene.click(QPoint(500, 450), menu);
    else
        QTest::keyClick(menu, Qt::Key_Return);
    if (how == QLatin1String("enter")) {
        QVERIFY(menu->isVisible());  // Enter without a highlighted entry does nothing
        // Closed by hand, so the checks after this also cover dismiss(): the menu goes away and no
        // value is delivered.
        menu->dismiss();
    }
    QTRY_VERIFY(scene.menu.isNull());
    QCoreApplication::processEvents();
    QVERIFY(scene.chosen.isEmpty());
}

void TestPopupMenu::windowShortcutsWaitWhileOpen()
{
    MenuScene scene;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &scene.window);
    // With this context the shortcut also answers keys pressed in the window's children, and the
    // menu is one of them. That it stays silent is therefore the menu's doing.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QSignalSpy activated(shortcut, &QShortcut::activated);
    scene.window.setFocusPolicy(Qt::StrongFocus);
    // Keyboard focus is given only within an active window, so the checks of hasFocus() need this
    // first.
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    scene.window.setFocus();
    PopupMenu* menu = scene.open();
    QTRY_VERIFY(menu->hasFocus());
    QTest::keyClick(menu, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(activated.count(), 0);
    QVERIFY(menu->isVisible());
    menu->dismiss();
    QTRY_VERIFY(scene.menu.isNull());
    // The same key after closing has to fire exactly once. Without this check, a shortcut that
    // never worked would pass the earlier one.
    QTest::keyClick(&scene.window, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(activated.count(), 1);
}

// The field has the focus before the menu takes it, and has to get it back after Escape without
// the test asking for it.
void TestPopupMenu::focusReturnsAfterClosing()
{
    MenuScene scene;
    auto* field = new QLineEdit(&scene.window);
    field->show();
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    PopupMenu* menu = scene.open();
    QTRY_VERIFY(menu->hasFocus());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(field->hasFocus());
}

void TestPopupMenu::position_data()
{
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QSizeF>("menu");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QPointF>("expected");
    const QSizeF window(800, 600);
    const QSizeF menu(200, 300);
    // The anchor's side of the window decides which edges meet. On the left the menu starts at the
    // anchor's x of 100; on the right it ends at the anchor's right edge, 740 - 200 = 540.
    QTest::newRow("left half: left edges meet") << QRectF(100, 50, 40, 40) << menu << window << QPointF(100, 50);
    QTest::newRow("right half: right edges meet") << QRectF(700, 50, 40, 40) << menu << window << QPointF(540, 50);
    // A margin of 8 is kept: 600 - 300 - 8 = 292 is the lowest top for a menu 300 high.
    QTest::newRow("low pointer: pushed up") << QRectF(100, 500, 40, 40) << menu << window << QPointF(100, 292);
    QTest::newRow("at the left edge: 8 in") << QRectF(0, 0, 40, 40) << menu << window << QPointF(8, 8);
    QTest::newRow("taller than the window: centred")
        << QRectF(100, 100, 40, 40) << QSizeF(200, 700) << window << QPointF(100, 0);
    // The anchor ends at 752 + 40 = 792, exactly 8 short of the window's edge, so 792 - 280 = 512
    // needs no further shift.
    QTest::newRow("toolbar menu, 40 below the button")
        << QRectF(752, 46, 40, 40) << QSizeF(280, 344) << window << QPointF(512, 46);
}

void TestPopupMenu::position()
{
    QFETCH(QRectF, anchor);
    QFETCH(QSizeF, menu);
    QFETCH(QSizeF, window);
    QFETCH(QPointF, expected);
    QCOMPARE(popupMenuPosition(anchor, menu, window), expected);
}

// The expected widths are multiples of 56, from 2 steps (112) to 5 (280). Content between steps is
// rounded up, so 150 becomes 168, and an exact step such as 224 stays as it is.
void TestPopupMenu::width_data()
{
    QTest::addColumn<qreal>("content");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("short entries: minimum") << 60.0 << 112.0;
    QTest::newRow("between steps") << 150.0 << 168.0;
    QTest::newRow("exactly a step") << 224.0 << 224.0;
    QTest::newRow("long entries: maximum") << 400.0 << 280.0;
}

void TestPopupMenu::width()
{
    QFETCH(qreal, content);
    QFETCH(qreal, expected);
    QCOMPARE(popupMenuWidth(content, PopupMenuLook()), expected);
}

void TestPopupMenu::staysInsideTheWindow()
{
    MenuScene scene;
    // The anchor itself reaches past the 600 by 500 window, to (620, 520), so the panel can only
    // fit by being moved back inside.
    PopupMenu* menu = scene.open(QRectF(580, 480, 40, 40));
    const QRect panel = menu->panelGeometry();
    QVERIFY(panel.left() >= 8 && panel.top() >= 8);
    // QRect::right() and bottom() name the last pixel inside. A margin of 8 puts them at 591 and
    // 491, and the check allows one more.
    QVERIFY(panel.right() < 600 - 8 + 1 && panel.bottom() < 500 - 8 + 1);
    // A smaller window than the menu: the list scrolls within the window's height.
    scene.window.resize(400, 200);
    // The open menu has to react to the resize by itself: 200 less a margin of 8 above and below
    // leaves 184.
    QVERIFY(menu->panelGeometry().height() <= 200 - 16);
    QTest::keyClick(menu, Qt::Key_End);
    // Read after the End key, since the geometry of an entry changes as the list scrolls. The
    // highlighted last entry must have been brought into view.
    const QRect last = menu->entryGeometry(6);
    QVERIFY(menu->panelGeometry().contains(last.center()));
}

// Takes a single grab and checks it from the outside in: panel and outline, corners, divider, then
// icons and labels. Sample points derive from the geometry the menu reports, so only the insets
// within an entry are fixed here.
void TestPopupMenu::paintsTheMaterialLook()
{
    MenuScene scene;
    PopupMenuLook look;
    look.cornerRadius = 10;
    look.outline = kOutline;
    PopupMenu* menu = scene.open(QRectF(40, 40, 40, 40), look);
    const QImage image = pixels::grab(&scene.window);
    const QRect panel = menu->panelGeometry();
    const QColor surface = scene.theme.menuSurfaceColor();

    QCOMPARE(menu->entryGeometry(0).height(), 48);
    QCOMPARE(menu->entryGeometry(2).height(), 16);
    QCOMPARE(menu->entryGeometry(0).top(), panel.top() + 1 + 8);  // outline, then 8 of padding
    // Row 5 lies between the outline and the first entry, which starts at row 9, so only the bare
    // surface can be seen there.
    QVERIFY(pixels::near(image.pixelColor(panel.center().x(), panel.top() + 5), surface));
    QVERIFY(pixels::near(image.pixelColor(panel.left(), panel.center().y()), kOutline));
    // Rounded corners: the very corner pixel is outside the menu.
    QVERIFY(!pixels::near(image.pixelColor(panel.topLeft()), surface, 8));
    // Ruling out both colours leaves the corner to whatever is behind the menu. The outline must
    // follow the curve too.
    QVERIFY(!pixels::near(image.pixelColor(panel.topLeft()), kOutline, 8));

    // The divider line in the middle of its band.
    const QRect divider = menu->entryGeometry(2);
    // The band is 16 high and the line runs at 8. The sample at 4 shows that the rest of the band
    // is plain surface.
    QVERIFY(pixels::near(image.pixelColor(divider.center().x(), divider.top() + 8), scene.theme.dividerColor()));
    QVERIFY(pixels::near(image.pixelColor(divider.center().x(), divider.top() + 4), surface));

    // The disabled entry keeps the icon colour it was given and dims its label.
    const QRect closeEntry = menu->entryGeometry(1);
    const QRect iconArea(closeEntry.left() + 12, closeEntry.center().y() - 8, 16, 16);
    QVERIFY(pixels::count(image, iconArea, kGreyIcon, 1) > 4);
    // The label starts at 38: 12 of padding, the icon of 16 and its gap of 10.
    const QRect labelArea(closeEntry.left() + 38, closeEntry.top() + 10, 100, 28);
    const QColor dimmed = pixels::over(scene.theme.disabledContentColor(), surface);
    QVERIFY(pixels::near(pixels::strongestInk(image, labelArea, surface), dimmed, 6));
    // An enabled label in the standard colour, the exit entry in red.
    const QRect openLabel = labelArea.translated(0, menu->entryGeometry(0).top() - closeEntry.top());
    QVERIFY(pixels::near(pixels::strongestInk(image, openLabel, surface), scene.theme.defaultTextColor(), 6));
    const QRect exitLabel = labelArea.translated(0, menu->entryGeometry(6).top() - closeEntry.top());
    QVERIFY(pixels::near(pixels::strongestInk(image, exitLabel, surface), kRedAccent, 6));
}

void TestPopupMenu::entriesAreAccessibleMenuItems()
{
    MenuScene scene;
    PopupMenu* menu = scene.open();
    QAccessibleInterface* menuInterface = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuInterface);
    QCOMPARE(menuInterface->role(), QAccessible::PopupMenu);

    // The entry is fetched as the widget under its centre, so each entry has to be a widget of its
    // own with its own accessible role.
    QWidget* about = scene.window.childAt(menu->entryGeometry(3).center());
    QAccessibleInterface* aboutInterface = QAccessible::queryAccessibleInterface(about);
    QCOMPARE(aboutInterface->role(), QAccessible::MenuItem);
    QCOMPARE(aboutInterface->text(QAccessible::Name), QStringLiteral("Sobre o App..."));
    QWidget* close = scene.window.childAt(menu->entryGeometry(1).center());
    // A disabled entry stays visible to assistive tools and is marked as disabled, not left out.
    QVERIFY(QAccessible::queryAccessibleInterface(close)->state().disabled);
    QWidget* divider = scene.window.childAt(menu->entryGeometry(2).center());
    QCOMPARE(QAccessible::queryAccessibleInterface(divider)->role(), QAccessible::Separator);
}

QTEST_MAIN(TestPopupMenu)
#include "tst_popup_menu.moc"
