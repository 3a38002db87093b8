/*
 * Checks the document's context menu from its list of entries to the effect of each choice, mostly
 * inside a real application window with a fake document view attached to the controller. A test
 * opens a document at a given page, opens the menu, then reads its entries, grabs its pixels or
 * clicks in it. Choices are judged by comparing snapshots of what the controller, the fake view
 * and the window show. A choice takes effect only after control returns to the event loop, so
 * tests must let events run before they look for its result.
 */
#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_context_menu.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/pdf_about_dialog.h"
#include "platform/appearance.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/pdf_viewer_page_test_seam.h"
#include "support/pixel_probe.h"
#include "support/test_engine.h"
#include "theme/modal_dialog.h"
#include "theme/theme_controller.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

const QColor kRedAccent = QColor::fromRgba(0xFFFF5252);

// What the controller and the fake view show, to compare before and after a choice.
struct Effects {
    bool hand;
    bool open;
    int stepsIn;
    int stepsOut;
    // Counts the zooms applied to the fake view; centring the document is expected to add one.
    int resets;
    QList<qint64> shownPages;
    bool aboutOpen;
    // Defaulted, so a field added to the struct is compared as well, and the tests that expect no
    // effect cover it without further changes.
    bool operator==(const Effects&) const = default;
};

}  // namespace

class TestPdfContextMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageEntriesFollowThePosition_data();
    void pageEntriesFollowThePosition();
    void elevenEntriesWithIconsAndTexts();
    void firstEntryOffersTheOtherMode();
    void hangsFromThePointer_data();
    void hangsFromThePointer();
    void secondaryClickOnTheDocumentOpensIt();
    void paintedLook();
    void choicesRunTheirCommands_data();
    void choicesRunTheirCommands();
    void pageIsReadWhenTheChoiceIsHandled();
    void dismissingRunsNothing_data();
    void dismissingRunsNothing();
    void disabledEntriesCannotBeChosen();
    void unknownValuesRunNothing();

private:
    void openDocument(qint64 page, qint64 count);
    Effects effects() const;
    PopupMenu* openMenu(QPoint at = QPoint(400, 200));

    std::unique_ptr<ApplicationFixture> fixture;
    std::unique_ptr<FakeDocumentView> view;
};

void TestPdfContextMenu::init()
{
    fixture = std::make_unique<ApplicationFixture>();
    view = std::make_unique<FakeDocumentView>();
    fixture->app().show();
    // Pixel grabs and childAt() need a window that is shown and laid out. When this check fails,
    // Qt Test skips the test function instead of running it on a half-ready window.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->app().window()));
}

void TestPdfContextMenu::cleanup()
{
    // The controller was handed a plain pointer to the view, so the fixture that holds the
    // controller goes first. Left to the members' reverse order of destruction, the view would go
    // before it.
    fixture.reset();
    view.reset();
}

void TestPdfContextMenu::openDocument(qint64 page, qint64 count)
{
    fixture->controller.loadPdf(QStringLiteral("/docs/a.pdf"));
    // The handle gets a plain pointer; `view` keeps ownership. Tests that read the view's counters
    // rely on this call, since commands reach the fake only through the handle.
    fixture->controller.viewHandle().attach(view.get());
    fixture->controller.updatePageCount(count);
    fixture->controller.updateCurrentPage(page);
    // Lets queued work from loading and from the page reports finish, so that a snapshot or signal
    // spy taken next sees only what the test itself causes.
    QCoreApplication::processEvents();
}

Effects TestPdfContextMenu::effects() const
{
    // The values are matched to the fields of Effects by position, so the order here must follow
    // the struct. The size is converted explicitly because braces reject a narrowing conversion to
    // int.
    return {fixture->controller.isHandToolActive(),
            fixture->controller.filePath().has_value(),
            view->stepsIn,
            view->stepsOut,
            int(view->appliedZooms.size()),
            view->shownPages,
            fixture->app().window()->findChild<PdfAboutDialog*>() != nullptr};
}

PopupMenu* TestPdfContextMenu::openMenu(QPoint at)
{
    // Opens the menu without a mouse event. The lookup returns one PopupMenu under the window, or
    // null, so an earlier menu must be gone before this is called again or the old one may come
    // back.
    PdfViewerPageTestSeam::showContextMenu(*fixture->app().page(), at);
    return fixture->app().window()->findChild<PopupMenu*>();
}

void TestPdfContextMenu::pageEntriesFollowThePosition_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("page 1 of 5") << qint64(1) << qint64(5) << false << true;
    QTest::newRow("page 3 of 5") << qint64(3) << qint64(5) << true << true;
    QTest::newRow("page 5 of 5") << qint64(5) << qint64(5) << true << false;
    QTest::newRow("page 1 of 1") << qint64(1) << qint64(1) << false << false;
    // A count of 0 stands for a document whose length is not known yet: neither direction is
    // offered, although page 1 is already current.
    QTest::newRow("count not yet reported") << qint64(1) << qint64(0) << false << false;
}

void TestPdfContextMenu::pageEntriesFollowThePosition()
{
    QFETCH(qint64, page);
    QFETCH(qint64, count);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    openDocument(page, count);
    PopupMenu* menu = openMenu();
    QVERIFY(menu);
    const QList<PopupMenuEntry> entries = menu->entries();
    QCOMPARE(entries.at(6).value, QStringLiteral("prev_page"));
    QCOMPARE(entries.at(6).enabled, previous);
    QCOMPARE(entries.at(7).value, QStringLiteral("next_page"));
    QCOMPARE(entries.at(7).enabled, next);
    // The entries that do not depend on the position. Indexes 1, 5 and 8 are left out because they
    // are dividers.
    for (int i : {0, 2, 3, 4, 9, 10})
        QVERIFY(entries.at(i).enabled);
    // A dimmed entry is painted in the disabled colour; an enabled one in the text colour.
    const QImage image = pixels::grab(fixture->app().window());
    const Theme& theme = fixture->app().theme().current();
    // Taken near the entry's top right corner, away from icon and text, to get the panel's plain
    // colour as the reference for finding ink.
    const QColor surface = image.pixelColor(menu->entryGeometry(6).right() - 2, menu->entryGeometry(6).top() + 2);
    for (int i : {6, 7}) {
        // Skips 12 of padding, the 18-pixel icon and the gap of 12, so the label starts 42 in and
        // the icon's colour cannot be mistaken for the text's. Of the entry's height of 48 the
        // middle 24 remain.
        const QRect label = menu->entryGeometry(i).adjusted(12 + 18 + 12, 12, -12, -12);
        // The disabled colour is composited over the surface before comparing, since a grab holds
        // only the blended result.
        const QColor expected =
            entries.at(i).enabled ? theme.defaultTextColor() : pixels::over(theme.disabledContentColor(), surface);
        QVERIFY(pixels::near(pixels::strongestInk(image, label, surface), expected, 14));
    }
}

void TestPdfContextMenu::elevenEntriesWithIconsAndTexts()
{
    // Built directly, with the hand tool active on page 2 of 5, so the list is checked without
    // opening a menu.
    const QList<PopupMenuEntry> entries = contextMenuEntries(true, 2, 5);
    QCOMPARE(entries.size(), 11);
    struct Row {
        const char* value;
        QString label;
        const char* icon;
    };
    const QList<Row> rows = {
        {"toggle_hand", QStringLiteral("Modo Seleção (Seta)"), "touch_app"},
        {nullptr, {}, nullptr},
        {"center_focus", QStringLiteral("Centralizar na Tela (Cmd + 0)"), "center_focus_strong"},
        {"zoom_in", QStringLiteral("Aumentar Zoom (+25%)"), "zoom_in"},
        {"zoom_out", QStringLiteral("Reduzir Zoom (-25%)"), "zoom_out"},
        {nullptr, {}, nullptr},
        {"prev_page", QStringLiteral("Página Anterior"), "arrow_upward"},
        {"next_page", QStringLiteral("Próxima Página"), "arrow_downward"},
        {nullptr, {}, nullptr},
        {"about_app", QStringLiteral("Sobre o Orvalis Viewer..."), "info_outline"},
        {"close_file", QStringLiteral("Fechar Documento (Cmd + W)"), "close"},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const PopupMenuEntry& entry = entries.at(i);
        // A null value in the table marks a divider, for which only kind and height are compared.
        if (!rows.at(i).value) {
            QCOMPARE(entry.kind, PopupMenuEntry::Kind::Divider);
            QCOMPARE(entry.height, 16.0);
            continue;
        }
        QCOMPARE(entry.kind, PopupMenuEntry::Kind::Item);
        QCOMPARE(entry.value, QString::fromLatin1(rows.at(i).value));
        QCOMPARE(entry.label, rows.at(i).label);
        QCOMPARE(entry.iconName, QString::fromLatin1(rows.at(i).icon));
        QCOMPARE(entry.iconSize, 18.0);
        QCOMPARE(entry.iconGap, 12.0);
        QCOMPARE(entry.height, 48.0);
        QVERIFY(entry.hint.isEmpty());
        const bool red = entry.value == QLatin1String("close_file");
        // An invalid QColor is expected for every entry but the closing one, which sets the same
        // red for icon and label.
        QCOMPARE(entry.iconColor, red ? kRedAccent : QColor());
        QCOMPARE(entry.labelColor, red ? kRedAccent : QColor());
    }
    QCOMPARE(contextMenuLook().cornerRadius, 8.0);
}

void TestPdfContextMenu::firstEntryOffersTheOtherMode()
{
    openDocument(1, 5);
    QVERIFY(fixture->controller.isHandToolActive());
    PopupMenu* menu = openMenu();
    QCOMPARE(menu->entries().first().label, QStringLiteral("Modo Seleção (Seta)"));
    QCOMPARE(menu->entries().first().iconName, QStringLiteral("touch_app"));
    QVERIFY(menu->choose(0));
    QTRY_VERIFY(!fixture->controller.isHandToolActive());
    // The tool may change before the old menu is deleted. Waiting for it to go keeps the next
    // lookup from returning the old menu with its old label.
    QTRY_VERIFY(!fixture->app().window()->findChild<PopupMenu*>());

    menu = openMenu();
    const QString label = menu->entries().first().label;
    QCOMPARE(label, QStringLiteral("Modo Mão (Pan) \U0001F590\uFE0F"));
    // A space, U+1F590 (a surrogate pair in UTF-16) and U+FE0F end the text.
    const QList<uint> codePoints = label.toUcs4();
    // toUcs4() joins the surrogate pair into one value, so the last three elements are whole code
    // points. Comparing them catches a lost variation selector, which would be invisible in the
    // text.
    QCOMPARE(codePoints.mid(codePoints.size() - 3), (QList<uint>{0x20, 0x1F590, 0xFE0F}));
    QCOMPARE(menu->entries().first().iconName, QStringLiteral("pan_tool"));

    // Where the colour emoji font is installed, the hand is drawn in colour, not as a
    // monochrome symbol.
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        return;
    const QImage image = pixels::grab(fixture->app().window());
    const QRect entry = menu->entryGeometry(0);
    int coloured = 0;
    // Greys have a saturation of 0, so a hand drawn in a neutral text colour adds nothing here,
    // while a coloured glyph gives many pixels above 150.
    for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x <= entry.right(); ++x)
            coloured += image.pixelColor(x, y).hsvSaturation() > 150 ? 1 : 0;
    QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
}

void TestPdfContextMenu::hangsFromThePointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("panelTopLeft");
    QTest::addColumn<bool>("rightAligned");
    QTest::newRow("left half: hangs right of the pointer") << QPoint(400, 200) << QPoint(400, 200) << false;
    // The x of -1 is only a filler: in this row the left edge depends on the panel's width, so the
    // test compares the right edge and the top instead.
    QTest::newRow("right half: ends at the square's right") << QPoint(1000, 120) << QPoint(-1, 120) << true;
}

void TestPdfContextMenu::hangsFromThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, panelTopLeft);
    QFETCH(bool, rightAligned);
    // The menu is anchored to a 40 by 40 square whose top left corner is the pointer. For the
    // pointer at x 1000 the square ends at 1040, where a right-aligned panel must end too.
    QCOMPARE(contextMenuAnchor(pointer), QRectF(pointer, QSizeF(40, 40)));
    openDocument(2, 5);
    QSignalSpy changed(&fixture->controller, &PdfViewerStateController::changed);
    PopupMenu* menu = openMenu(pointer);
    QVERIFY(menu && menu->isVisible());
    // The menu widget covers the whole window and the visible panel is only a part of it, which is
    // how a click beside the panel can reach the menu and dismiss it.
    QCOMPARE(menu->geometry(), fixture->app().window()->rect());
    const QRect panel = menu->panelGeometry();
    if (rightAligned)
        QCOMPARE(panel.right() + 1, pointer.x() + 40);
    else
        QCOMPARE(panel.topLeft(), panelTopLeft);
    QCOMPARE(panel.top(), panelTopLeft.y());
    QCOMPARE(changed.count(), 0);  // opening changes nothing
}

void TestPdfContextMenu::secondaryClickOnTheDocumentOpensIt()
{
    openDocument(2, 5);
    QWidget* documentView = fixture->app().page()->documentRegion()->view();
    const QPoint click(120, 90);
    QTest::mouseClick(documentView, Qt::RightButton, Qt::NoModifier, click);
    PopupMenu* menu = fixture->app().window()->findChild<PopupMenu*>();
    QVERIFY(menu && menu->isVisible());
    // The click is given in the view's coordinates and the panel in the window's, so the point is
    // mapped before comparing. This fails if the page forwards the position unmapped.
    QCOMPARE(menu->panelGeometry().topLeft(), documentView->mapTo(fixture->app().window(), click));
    QCOMPARE(menu->entries().size(), 11);
}

void TestPdfContextMenu::paintedLook()
{
    openDocument(2, 5);
    PopupMenu* menu = openMenu(QPoint(300, 150));
    const QImage image = pixels::grab(fixture->app().window());
    const QRect panel = menu->panelGeometry();
    const QColor surface = fixture->app().theme().current().menuSurfaceColor();
    QVERIFY(pixels::near(image.pixelColor(panel.center().x(), panel.top() + 3), surface));
    // Corners of radius 8: the bottom edge reaches the surface colour only about 6 in.
    int filledFrom = -1;
    // Walks the panel's last row from the left to the first pixel of the surface colour. In that
    // row, half a pixel from the edge, a radius of 8 starts at 8 - sqrt(64 - 56.25), about 5.2,
    // while a square corner would give 0. If no pixel matches, -1 fails the range check.
    for (int x = panel.left(); x < panel.center().x() && filledFrom < 0; ++x) {
        if (pixels::near(image.pixelColor(x, panel.bottom()), surface, 3))
            filledFrom = x - panel.left();
    }
    QVERIFY2(filledFrom >= 5 && filledFrom <= 8, qPrintable(QString::number(filledFrom)));

    // "Fechar Documento (Cmd + W)" with its icon in red.
    const QRect close = menu->entryGeometry(10);
    QVERIFY(pixels::near(pixels::strongestInk(image, close.adjusted(12, 12, -12, -12), surface), kRedAccent, 10));
    const QRect about = menu->entryGeometry(9);
    // The icon's own square: 12 in from the left, 18 wide, and centred by starting 9 above the
    // middle, so the label does not count.
    QVERIFY(pixels::near(pixels::strongestInk(image, QRect(about.left() + 12, about.center().y() - 9, 18, 18), surface),
                         fixture->app().theme().current().defaultIconColor(), 10));
}

void TestPdfContextMenu::choicesRunTheirCommands_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("effect");
    QTest::newRow("toggle_hand") << 0 << "hand";
    QTest::newRow("center_focus") << 2 << "reset";
    QTest::newRow("zoom_in") << 3 << "zoomIn";
    QTest::newRow("zoom_out") << 4 << "zoomOut";
    QTest::newRow("prev_page") << 6 << "previous";
    QTest::newRow("next_page") << 7 << "next";
    QTest::newRow("about_app") << 9 << "about";
    QTest::newRow("close_file") << 10 << "close";
}

void TestPdfContextMenu::choicesRunTheirCommands()
{
    QFETCH(int, index);
    QFETCH(QString, effect);
    openDocument(3, 5);
    const Effects before = effects();
    PopupMenu* menu = openMenu();
    const QPoint target = menu->entryGeometry(index).center();
    // Takes whichever widget is topmost at the entry's centre, as a real click would, and maps the
    // point into that widget's coordinates.
    QWidget* entry = fixture->app().window()->childAt(target);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->mapFrom(fixture->app().window(), target));
    QCOMPARE(effects(), before);  // the command runs after the menu has closed
    QTRY_VERIFY(!fixture->app().window()->findChild<PopupMenu*>());
    // One more turn of the event loop, for a command still queued when the menu disappears.
    QCoreApplication::processEvents();

    // Starts from the snapshot and changes a single field, so the final comparison also proves
    // that the choice had no other effect. From page 3, the previous page is 2 and the next is 4.
    Effects expected = before;
    if (effect == "hand")
        expected.hand = !before.hand;
    else if (effect == "reset")
        expected.resets += 1;
    else if (effect == "zoomIn")
        expected.stepsIn += 1;
    else if (effect == "zoomOut")
        expected.stepsOut += 1;
    else if (effect == "previous")
        expected.shownPages << 2;
    else if (effect == "next")
        expected.shownPages << 4;
    else if (effect == "about")
        expected.aboutOpen = true;
    else if (effect == "close")
        expected.open = false;
    QCOMPARE(effects(), expected);
}

void TestPdfContextMenu::pageIsReadWhenTheChoiceIsHandled()
{
    openDocument(3, 10);
    PopupMenu* menu = openMenu();
    QVERIFY(menu->choose(7));                  // "Próxima Página", offered while on page 3
    fixture->controller.updateCurrentPage(6);  // the view reports another page before the choice runs
    QTRY_COMPARE(view->shownPages, QList<qint64>{7});

    // The command's own guard still applies: from the last page there is no next one.
    menu = openMenu();
    // The entry is still enabled when chosen, as the last page has not been reached; the report of
    // page 10 arrives before the command runs. The list must therefore stay at the single 7, with
    // no request for page 11.
    QVERIFY(menu->choose(7));
    fixture->controller.updateCurrentPage(10);
    QTRY_VERIFY(!fixture->app().window()->findChild<PopupMenu*>());
    QCoreApplication::processEvents();
    QCOMPARE(view->shownPages, QList<qint64>{7});
}

void TestPdfContextMenu::dismissingRunsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("click outside") << false;
}

void TestPdfContextMenu::dismissingRunsNothing()
{
    QFETCH(bool, escape);
    openDocument(3, 5);
    const Effects before = effects();
    QSignalSpy changed(&fixture->controller, &PdfViewerStateController::changed);
    // A QPointer becomes null when the menu is deleted, so the wait below checks that dismissing
    // destroys the menu and does not merely hide it.
    QPointer<PopupMenu> menu = openMenu();
    if (escape)
        QTest::keyClick(menu, Qt::Key_Escape);
    else
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(1100, 700));
    QTRY_VERIFY(menu.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(effects(), before);
    QCOMPARE(changed.count(), 0);
}

void TestPdfContextMenu::disabledEntriesCannotBeChosen()
{
    openDocument(1, 1);
    const Effects before = effects();
    QPointer<PopupMenu> menu = openMenu();
    // With a single page both page entries are disabled. Real clicks are sent rather than
    // choose(), so the test covers the widgets' own handling of the mouse.
    for (int index : {6, 7}) {
        const QPoint target = menu->entryGeometry(index).center();
        QWidget* entry = fixture->app().window()->childAt(target);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->mapFrom(fixture->app().window(), target));
    }
    QCoreApplication::processEvents();
    // A click on a disabled entry must not close the menu either. The events processed just before
    // give a wrongly queued command the chance to show up in the comparison below.
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(effects(), before);
    menu->dismiss();
}

void TestPdfContextMenu::unknownValuesRunNothing()
{
    openDocument(3, 5);
    const Effects before = effects();
    QSignalSpy changed(&fixture->controller, &PdfViewerStateController::changed);
    int abouts = 0;
    // Values must match exactly: a different case, a trailing space or just the beginning of
    // "close_file" is not accepted.
    for (const char* value : {"", "bogus", "Toggle_Hand", "next_page ", "close"})
        runContextMenuChoice(QString::fromLatin1(value), fixture->controller, [&abouts] { ++abouts; });
    QCOMPARE(effects(), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(abouts, 0);
    // A known value through the same kind of callback shows that the count of 0 above was not due
    // to a callback that never runs.
    runContextMenuChoice(QStringLiteral("about_app"), fixture->controller, [&abouts] { ++abouts; });
    QCOMPARE(abouts, 1);
}

QTEST_MAIN(TestPdfContextMenu)
#include "tst_pdf_context_menu.moc"
