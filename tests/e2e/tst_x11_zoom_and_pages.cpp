// Zooming and moving between pages in the real program, from every place a person can do
// it: keys, toolbar, context menu, wheel, sidebar and page field. What changes is read
// from the toolbar (accessibility tree) and from the page column on the screen.

#include "e2e_test.h"
#include "support/pdf_fixtures.h"

namespace {

enum class Route {
    Keys,
    ToolbarButton,
    ContextMenu,
    CmdWheel,
    DoubleClick,
    SidebarRow,
    PageField,
    Wheel,
    TabToThePages,
    TabToTheSidebar,
};

constexpr int kPageWidth = 595;  // points, the pages of the marked test document
const QColor kViewGrey(0x9E, 0x9E, 0x9E);
// The light theme's primary colour: the focus ring's.
const QColor kLightPrimary(0x4A, 0x5D, 0x92);

double percentage(const QString& zoomText)
{
    return zoomText.chopped(1).toDouble() / 100.0;
}

}  // namespace

// Lets a Route travel as a column of test data. The macro has to stand at global scope, hence
// after the unnamed namespace closes.
Q_DECLARE_METATYPE(Route)

class ZoomAndPagesTest : public EndToEndTest {
    Q_OBJECT
private:
    PdfFixtures _fixtures;
    QString _twelvePages;

    QRect documentInWindow() { return app().inWindow(viewer::documentRect(app().tree(), app().windowRect())); }

    // A point on the grey margin left of the page column, away from any text.
    QPoint greyMargin()
    {
        // This rectangle stays in screen positions, as a click needs. Four pixels in lies on grey
        // only while the page is narrower than the view: at the opening zoom 595 × 1.6039 is about
        // 954, which leaves (980 - 954) / 2 = 13 pixels on each side.
        const QRect document = viewer::documentRect(app().tree(), app().windowRect());
        return QPoint(document.left() + 4, document.center().y());
    }

    // Moves the pointer onto the list's row of page `page` and waits until the row is lit. The
    // row lights only once the program has handled the input sent before, and a rebuild that
    // input asked for is painted before the row: what shows then is what that input did.
    bool lightUpSidebarRow(int page)
    {
        const AccessibilitySnapshot tree = app().tree();
        const AccessibleNode* row = viewer::sidebarRow(tree, page);
        if (!row)
            return false;
        const QRect rowOnScreen = row->extents;
        const QPoint spot = app().inWindow(QPoint(rowOnScreen.left() + 3, rowOnScreen.center().y()));
        const QColor unlit = app().grab().pixelColor(spot);
        xinput::moveTo(rowOnScreen.center());
        return eventually([&] { return app().grab().pixelColor(spot) != unlit; });
    }

    bool openTwelvePages()
    {
        if (!launch(SystemLook::Light, {_twelvePages}))
            return false;
        return app().waitForTree(
            [](const AccessibilitySnapshot& tree) { return viewer::pageCountText(tree) == QLatin1String("/ 12"); });
    }

    // Presses Tab until the keyboard focus is where `reached` says, as a person without a mouse
    // does; false when it never gets there.
    bool tabUntil(const std::function<bool(const AccessibilitySnapshot&)>& reached)
    {
        for (int presses = 0; presses < 20; ++presses) {
            xinput::key(QStringLiteral("Tab"));
            // The press has landed once the focus has moved off the page (or round to it again).
            if (app().waitForTree(reached, 400))
                return true;
        }
        return false;
    }

    void chooseFromContextMenu(const QString& entry)
    {
        // The entry is then found by its accessible name and role, not by its position, so the
        // row's string has to be the menu's own text.
        xinput::click(greyMargin(), xinput::Button::Right);
        QVERIFY2(app().clickNode(entry, QStringLiteral("menu item")), qPrintable(entry));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_fixtures.isValid());
        _twelvePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("twelve.pdf")), 12);
        QVERIFY(!_twelvePages.isEmpty());
    }

    void zoom_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("zoom");
        // The view of 980 × 747 opens at its cover zoom 1.6039 (160%); its zoom stops are
        // 0.8706 (the whole page), 1.6039, 3.2078, 6.4156 and 8.
        QTest::newRow("Cmd+= key") << Route::Keys << QStringLiteral("ctrl+equal") << QStringLiteral("321%");
        QTest::newRow("Cmd+- key") << Route::Keys << QStringLiteral("ctrl+minus") << QStringLiteral("87%");
        QTest::newRow("Cmd+0 key") << Route::Keys << QStringLiteral("ctrl+0") << QStringLiteral("100%");
        QTest::newRow("Cmd+Shift+= does not zoom")
            << Route::Keys << QStringLiteral("ctrl+shift+equal") << QStringLiteral("160%");
        QTest::newRow("toolbar zoom in") << Route::ToolbarButton << viewer::kZoomInButton << QStringLiteral("321%");
        QTest::newRow("toolbar zoom out") << Route::ToolbarButton << viewer::kZoomOutButton << QStringLiteral("87%");
        QTest::newRow("toolbar centre") << Route::ToolbarButton << viewer::kCentreButton << QStringLiteral("100%");
        QTest::newRow("context menu zoom in")
            << Route::ContextMenu << QStringLiteral("Aumentar Zoom (+25%)") << QStringLiteral("321%");
        QTest::newRow("context menu zoom out")
            << Route::ContextMenu << QStringLiteral("Reduzir Zoom (-25%)") << QStringLiteral("87%");
        QTest::newRow("context menu centre")
            << Route::ContextMenu << QStringLiteral("Centralizar na Tela (Cmd + 0)") << QStringLiteral("100%");
        QTest::newRow("Cmd + wheel away") << Route::CmdWheel << QStringLiteral("-1") << QStringLiteral("321%");
        QTest::newRow("Cmd + wheel towards") << Route::CmdWheel << QStringLiteral("1") << QStringLiteral("87%");
        QTest::newRow("double click") << Route::DoubleClick << QStringLiteral("") << QStringLiteral("100%");
    }

    void zoom()
    {
        QFETCH(Route, route);
        QFETCH(QString, command);
        QFETCH(QString, zoom);
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        QCOMPARE(viewer::zoomText(app().tree()), QStringLiteral("160%"));

        switch (route) {
        case Route::Keys:
            xinput::key(command);
            break;
        case Route::ToolbarButton:
            QVERIFY(app().clickNode(command, QStringLiteral("push button")));
            break;
        case Route::ContextMenu:
            chooseFromContextMenu(command);
            break;
        case Route::CmdWheel:
            xinput::wheel(documentInWindow().center() + app().windowRect().topLeft(), command.toInt(),
                          QStringLiteral("ctrl"));
            break;
        case Route::DoubleClick:
            xinput::doubleClick(greyMargin());
            break;
        default:
            QFAIL("not a zoom route");
        }
        if (zoom == QLatin1String("160%")) {
            // Nothing is to happen: once the program has handled the input, the zoom is as it was.
            const std::optional<AccessibilitySnapshot> after = treeAfterTheInputSoFar();
            QVERIFY2(after, "the hand-mode button never changed");
            QCOMPARE(viewer::zoomText(*after), zoom);
        }
        E2E_WAIT_TREE(viewer::zoomText(tree) == zoom);
        QVERIFY(viewer::menuEntries(app().tree()).isEmpty());

        // The page column on the screen is as wide as the toolbar's percentage says (the
        // page is cut by the view's edges when it is wider).
        parkPointer();
        const QRect document = documentInWindow();
        const int row = document.center().y();
        const int expected = qMin(qRound(kPageWidth * percentage(zoom)), document.width());
        int seen = 0;
        E2E_WAIT((seen = viewer::pageWidthOnRow(app().grab(), document, row), qAbs(seen - expected) <= 3),
                 QStringLiteral("the page is %1 pixels wide, expected %2").arg(seen).arg(expected));
        const QImage shot = app().grab();
        if (expected < document.width()) {
            // A page narrower than the view stands centred in it.
            const QColor margin = shot.pixelColor(document.left() + 2, row);
            QVERIFY2(viewer::near(margin, kViewGrey), qPrintable(viewer::describe(margin)));
            int left = document.left();
            while (left < document.right() && shot.pixel(left, row) != qRgb(255, 255, 255))
                ++left;
            const int centre = left + seen / 2;
            QVERIFY2(qAbs(centre - document.center().x()) <= 3, qPrintable(QString::number(centre)));
        }
    }

    void zoomKeysAfterAClickOnThePage()
    {
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        // After a click on the page the view takes Cmd+= itself: the page grows to the next
        // stop (3.2078, wider than the view) and the toolbar keeps the controller's 160%.
        xinput::click(documentInWindow().center() + app().windowRect().topLeft());
        xinput::key(QStringLiteral("ctrl+equal"));
        parkPointer();
        const QRect document = documentInWindow();
        const int row = document.center().y();
        int seen = 0;
        // An exact match is right here: at 3.2078 the page would be about 1909 pixels wide, so
        // white fills the row from edge to edge.
        E2E_WAIT((seen = viewer::pageWidthOnRow(app().grab(), document, row), seen == document.width()),
                 QStringLiteral("the page is %1 pixels wide").arg(seen));
        // Read only after the page has grown, so the text is not merely the one from before the
        // key took effect.
        QCOMPARE(viewer::zoomText(app().tree()), QStringLiteral("160%"));

        // Cmd+0 still reaches the page's shortcut.
        xinput::key(QStringLiteral("ctrl+0"));
        E2E_WAIT_TREE(viewer::zoomText(tree) == QLatin1String("100%"));
        E2E_WAIT((seen = viewer::pageWidthOnRow(app().grab(), document, row), qAbs(seen - kPageWidth) <= 3),
                 QStringLiteral("the page is %1 pixels wide").arg(seen));
    }

    void pageMoves_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("topOfPageShown");
        QTest::newRow("sidebar row") << Route::SidebarRow << QStringLiteral("5") << 1 << 5 << true;
        QTest::newRow("page field") << Route::PageField << QStringLiteral("7") << 1 << 7 << true;
        QTest::newRow("page field beyond the last page") << Route::PageField << QStringLiteral("40") << 1 << 1 << true;
        QTest::newRow("page field with letters") << Route::PageField << QStringLiteral("3a") << 1 << 1 << true;
        QTest::newRow("context menu next") << Route::ContextMenu << QStringLiteral("Próxima Página") << 1 << 2 << true;
        QTest::newRow("context menu previous")
            << Route::ContextMenu << QStringLiteral("Página Anterior") << 4 << 3 << true;
        QTest::newRow("Page Down key") << Route::Keys << QStringLiteral("Next") << 1 << 2 << true;
        QTest::newRow("Tab to the pages, Page Down")
            << Route::TabToThePages << QStringLiteral("Next") << 1 << 2 << true;
        QTest::newRow("Tab to the pages, End") << Route::TabToThePages << QStringLiteral("End") << 1 << 12 << false;
        QTest::newRow("Tab to the sidebar, Down and Enter")
            << Route::TabToTheSidebar << QStringLiteral("Down Down Down Down Return") << 1 << 5 << true;
        QTest::newRow("Tab to the sidebar, Up and Space")
            << Route::TabToTheSidebar << QStringLiteral("Up space") << 4 << 3 << true;
        QTest::newRow("End key") << Route::Keys << QStringLiteral("End") << 1 << 12 << false;
        QTest::newRow("Home key") << Route::Keys << QStringLiteral("Home") << 6 << 1 << true;
        // 40 notches of 24 units scroll 960 units: page 2 (858 to 1700) fills the view.
        QTest::newRow("wheel") << Route::Wheel << QStringLiteral("40") << 1 << 2 << false;
    }

    void pageMoves()
    {
        QFETCH(Route, route);
        QFETCH(QString, command);
        QFETCH(int, startPage);
        QFETCH(int, page);
        QFETCH(bool, topOfPageShown);
        QVERIFY2(openTwelvePages(), qPrintable(failure()));

        if (startPage != 1) {
            QVERIFY(app().clickNode(QStringLiteral("Página %1").arg(startPage), QStringLiteral("list item")));
            E2E_WAIT(app().pageFieldText() == QString::number(startPage), "the start page");
        }
        switch (route) {
        case Route::SidebarRow:
            QVERIFY(app().clickNode(QStringLiteral("Página ") + command, QStringLiteral("list item")));
            break;
        case Route::PageField: {
            QVERIFY(app().clickNode(viewer::kPageField, QStringLiteral("text")));
            xinput::key(QStringLiteral("ctrl+a"));
            xinput::typeText(command);
            xinput::key(QStringLiteral("Return"));
            break;
        }
        case Route::ContextMenu:
            chooseFromContextMenu(command);
            break;
        case Route::Keys: {
            // A click on the page gives the view the keyboard.
            xinput::click(documentInWindow().center() + app().windowRect().topLeft());
            xinput::key(command);
            break;
        }
        case Route::Wheel:
            xinput::wheel(documentInWindow().center() + app().windowRect().topLeft(), command.toInt());
            break;
        case Route::TabToThePages: {
            parkPointer();
            QVERIFY2(tabUntil(viewer::documentHasFocus), "Tab never reached the pages");
            // The focus ring along the view's edges, in the theme's primary colour.
            const QRect document = documentInWindow();
            QColor edge;
            E2E_WAIT((edge = app().grab().pixelColor(document.left() + 1, document.center().y()),
                      viewer::near(edge, kLightPrimary)),
                     QStringLiteral("the view's edge is %1").arg(viewer::describe(edge)));
            xinput::key(command);
            break;
        }
        case Route::TabToTheSidebar:
            QVERIFY2(tabUntil(viewer::sidebarHasFocus), "Tab never reached the sidebar");
            for (const QString& key : command.split(QLatin1Char(' ')))
                xinput::key(key);
            break;
        default:
            QFAIL("not a page route");
        }
        const QString expectedField = route == Route::PageField && page == startPage ? command : QString::number(page);
        if (page == startPage) {
            // Nothing is to happen: once the program has handled the input, the page is as it was
            // and nothing rebuilt the page field. (A click on the toolbar would rebuild it.)
            QVERIFY2(lightUpSidebarRow(page + 2), "the row under the pointer never lit");
            QCOMPARE(viewer::selectedSidebarRows(app().tree()), QList<int>{page});
            QCOMPARE(app().pageFieldText(), expectedField);
        }
        E2E_WAIT(app().pageFieldText() == expectedField,
                 QStringLiteral("the page field reads %1").arg(app().pageFieldText()));
        parkPointer();
        const QRect window = app().windowRect();
        QList<int> highlighted;
        E2E_WAIT((highlighted = viewer::highlightedSidebarRows(app().grab(), app().tree(), window),
                  highlighted == QList<int>{page}),
                 QStringLiteral("%1 highlighted rows").arg(highlighted.size()));
        // An assistive technology reads the same row as the selected one.
        E2E_WAIT_TREE(viewer::selectedSidebarRows(tree) == QList<int>{page});
        if (topOfPageShown) {
            std::optional<int> mark;
            E2E_WAIT((mark = viewer::topPageMark(app().grab(), documentInWindow()), mark == page),
                     QStringLiteral("the page at the top of the view shows %1 marks").arg(mark.value_or(0)));
        }
        // The menu offers only the moves that lead somewhere.
        xinput::click(greyMargin(), xinput::Button::Right);
        E2E_WAIT_TREE(viewer::menuEntry(tree, QStringLiteral("Página Anterior")));
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::menuEntry(tree, QStringLiteral("Página Anterior"))->enabled, page > 1);
        QCOMPARE(viewer::menuEntry(tree, QStringLiteral("Próxima Página"))->enabled, page < 12);
        xinput::key(QStringLiteral("Escape"));
        E2E_WAIT_TREE(viewer::menuEntries(tree).isEmpty());
    }

    // A page number typed into the field and submitted gives the keys back at once: to the
    // pages when they had them, so Page Down moves on; H switches hand mode rather than typing.
    void keysAfterEnterInThePageField()
    {
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        xinput::click(documentInWindow().center() + app().windowRect().topLeft());
        QVERIFY(app().clickNode(viewer::kPageField, QStringLiteral("text")));
        xinput::key(QStringLiteral("ctrl+a"));
        xinput::typeText(QStringLiteral("7"));
        xinput::key(QStringLiteral("Return"));
        E2E_WAIT(app().pageFieldText() == QLatin1String("7"), app().pageFieldText());
        E2E_WAIT_TREE(viewer::documentHasFocus(tree));

        xinput::key(QStringLiteral("Next"));
        E2E_WAIT(app().pageFieldText() == QLatin1String("8"), app().pageFieldText());
        xinput::key(QStringLiteral("h"));
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kHandOffButton));
        QCOMPARE(app().pageFieldText(), QStringLiteral("8"));
        parkPointer();
        std::optional<int> mark;
        E2E_WAIT((mark = viewer::topPageMark(app().grab(), documentInWindow()), mark == 8),
                 QStringLiteral("the page at the top of the view shows %1 marks").arg(mark.value_or(0)));
    }

    void sidebarHidesAndShows()
    {
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        xinput::key(QStringLiteral("ctrl+b"));
        E2E_WAIT_TREE(!viewer::isShown(tree, viewer::kSidebar));

        // The view takes the whole width; its zoom stays, so the column stands centred
        // with grey on both sides.
        parkPointer();
        const QRect document = documentInWindow();
        QCOMPARE(document.left(), 0);
        const int row = document.center().y();
        int seen = 0;
        E2E_WAIT(
            (seen = viewer::pageWidthOnRow(app().grab(), document, row), qAbs(seen - qRound(kPageWidth * 1.6039)) <= 3),
            QStringLiteral("the page is %1 pixels wide").arg(seen));
        const QColor left = app().grab().pixelColor(40, row);
        QVERIFY2(viewer::near(left, kViewGrey), qPrintable(viewer::describe(left)));
        QCOMPARE(viewer::zoomText(app().tree()), QStringLiteral("160%"));

        const AccessibleNode* sidebarButton = app().tree().named(viewer::kSidebarButton, viewer::kToggleRole);
        QVERIFY(sidebarButton && !sidebarButton->checked);
        QVERIFY(app().clickNode(viewer::kSidebarButton, viewer::kToggleRole));
        E2E_WAIT_TREE(viewer::sidebarRows(tree).size() == 12 && tree.named(viewer::kSidebarButton, viewer::kToggleRole)
                      && tree.named(viewer::kSidebarButton, viewer::kToggleRole)->checked);
    }
};

ORVALIS_E2E_MAIN(ZoomAndPagesTest)
#include "tst_x11_zoom_and_pages.moc"
