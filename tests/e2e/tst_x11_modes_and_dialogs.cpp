// The real program's modes, menus and dialogs: the hand-mode cursor, the options and
// context menus, the about dialog, quitting, copying text, and the empty window in the
// light and the dark theme.

#include "e2e_test.h"
#include "support/pdf_fixtures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The two ways to the about dialog. The values travel through a test data column, which is why the
// type is registered with Qt below.
enum class MenuRoute { OptionsMenu, ContextMenu };

// The colour expected in the toolbar strip. The empty-window test compares it directly; the about
// test compares it both directly and darkened by scrimmed(), so a theme change is followed up here
// once for both.
QColor toolbarBackground(SystemLook look)
{
    return look == SystemLook::Dark ? QColor(0x28, 0x28, 0x28) : QColor(0xEB, 0xEC, 0xEF);
}

QColor scrimmed(const QColor& below)
{
    // Alpha 102 of 255 is 0.4, so each channel keeps about 60 % of its value: the light toolbar's
    // 0xEB (235) becomes about 141, the dark one's 0x28 (40) about 24.
    return viewer::over(QColor(0, 0, 0, 102), below);  // black at 40 %
}

}  // namespace

// This has to stand at global scope, outside the unnamed namespace, and before the first addColumn
// or QFETCH that uses the type.
Q_DECLARE_METATYPE(MenuRoute)

class ModesAndDialogsTest : public EndToEndTest {
    Q_OBJECT
private:
    // Gives the paths of the documents and of the copied program's folder. QtTest runs the test
    // functions on one object, so they share it.
    PdfFixtures _fixtures;
    QString _twelvePages;
    QString _textPages;

    // Returns true only once a page count other than "/ 0" shows, so callers can measure the
    // document area or click in it straight away. The empty text is ruled out separately, because
    // it also differs from "/ 0". False means that the launch failed or that no such count came in
    // time.
    bool open(SystemLook look, const QString& file)
    {
        if (!launch(look, {file}))
            return false;
        return app().waitForTree([](const AccessibilitySnapshot& tree) {
            return !viewer::pageCountText(tree).isEmpty() && viewer::pageCountText(tree) != QLatin1String("/ 0");
        });
    }

    // Reads a new snapshot on each call. The result is in screen coordinates, as xinput takes
    // them; to look up pixels in a grab, convert it with app().inWindow() first.
    QRect documentOnScreen() { return viewer::documentRect(app().tree(), app().windowRect()); }

    QPoint greyMargin()
    {
        const QRect document = documentOnScreen();
        // Four pixels inside the left edge at half height: for an area that starts at x = 260, the
        // point is at x = 264. This counts on the page being narrower than the area, so that a
        // right click here meets no text.
        return QPoint(document.left() + 4, document.center().y());
    }

    // The shape is read right after the move, when the program may not have reacted yet. Where a
    // change is expected, call this inside E2E_WAIT, which then moves and reads again on each try.
    PointerCursor cursorAt(QPoint point)
    {
        xinput::moveTo(point);
        return PointerCursor::current();
    }

private slots:
    // QtTest runs this before the other test functions and skips them all if it fails, so they can
    // use both paths without checking them.
    void initTestCase()
    {
        QVERIFY(_fixtures.isValid());
        _twelvePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("twelve.pdf")), 12);
        // The two copy tests depend on this content: one looks for these exact lines in the
        // clipboard, the other needs a last page numbered 2.
        _textPages = viewer::writeMarkedDocument(
            _fixtures.path(QStringLiteral("text.pdf")), 2,
            {QStringLiteral("Orvalis copies this line."), QStringLiteral("And this second line.")});
        QVERIFY(!_twelvePages.isEmpty() && !_textPages.isEmpty());
    }

    void emptyWindowFollowsTheSystemLook_data()
    {
        QTest::addColumn<SystemLook>("look");
        QTest::addColumn<QColor>("body");
        QTest::addColumn<QColor>("shortcutBox");
        QTest::newRow("light") << SystemLook::Light << QColor(0xF5, 0xF5, 0xF7) << QColor(0xE5, 0xE5, 0xEA);
        QTest::newRow("dark") << SystemLook::Dark << QColor(0x1E, 0x1E, 0x1E) << QColor(0x2C, 0x2C, 0x2E);
    }

    void emptyWindowFollowsTheSystemLook()
    {
        QFETCH(SystemLook, look);
        QFETCH(QColor, body);
        QFETCH(QColor, shortcutBox);
        QVERIFY2(launch(look), qPrintable(failure()));
        // The checks below work on a single snapshot and do not retry, so the empty view must be
        // there before it is taken.
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));

        // The node pointers below point into this snapshot, and a node's parent is an index into
        // its node list, so it has to stay alive and must not be mixed with a later one.
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), QStringLiteral("Orvalis Viewer"));
        QVERIFY(tree.named(QStringLiteral("Arraste e solte um arquivo PDF aqui ou clique abaixo para abrir")));
        QVERIFY(tree.named(QStringLiteral("Selecionar PDF do Finder"), QStringLiteral("push button")));
        const QString shortcuts = QStringLiteral(
            "Atalhos: Cmd+O (Abrir) | Cmd+W (Fechar) | H (Mãozinha) | Cmd+0 / Duplo Clique (Centralizar)");
        const AccessibleNode* shortcutText = tree.named(shortcuts, QStringLiteral("label"));
        QVERIFY(shortcutText);
        // Only the sidebar button, the open button, the title and the menu button are in the toolbar.
        const QList<const AccessibleNode*> buttons = tree.all(
            [](const AccessibleNode& node) {
                // Toggles are collected along with plain buttons, so a hand button shown without a
                // document would turn up in the list and fail the comparison.
                return node.role == QLatin1String("push button") || node.role == viewer::kToggleRole;
            },
            tree.named(viewer::kToolbar));
        QStringList names;
        for (const AccessibleNode* button : buttons)
            names << button->name;
        QCOMPARE(names, (QStringList{viewer::kSidebarButton, QStringLiteral("Abrir PDF"), viewer::kMenuButton}));
        QVERIFY(viewer::zoomText(tree).isEmpty());

        // A pointer resting on a control could light it up and change the sampled colours.
        parkPointer();
        const QImage shot = app().grab();
        const QColor toolbar = shot.pixelColor(8, 3);
        QVERIFY2(viewer::near(toolbar, toolbarBackground(look)), qPrintable(viewer::describe(toolbar)));
        // Sampled 20 pixels in from the left and bottom edges: in a grab 800 pixels high, that is
        // the point (20, 780).
        const QColor bodyPixel = shot.pixelColor(20, shot.height() - 20);
        QVERIFY2(viewer::near(bodyPixel, body), qPrintable(viewer::describe(bodyPixel)));
        // The box has no name to look up, so it is reached as the parent of the shortcut label.
        // The sample lies three pixels inside its left edge, ahead of the text.
        const QRect box = app().inWindow(tree.nodes[shortcutText->parent].extents);
        const QColor boxPixel = shot.pixelColor(box.left() + 3, box.center().y());
        QVERIFY2(viewer::near(boxPixel, shortcutBox), qPrintable(viewer::describe(boxPixel)));
    }

    void handModeShowsTheHandCursor()
    {
        QVERIFY2(open(SystemLook::Light, _twelvePages), qPrintable(failure()));
        // The middle of page 1: no text there.
        const QPoint onPage = documentOnScreen().center();
        const QPoint onToolbar = app().windowRect().topLeft() + QPoint(300, 4);

        // Taken over the toolbar, where the mode has no effect, to show that pointsFromCorner()
        // does recognise the arrow before the test relies on it to tell arrow and hand apart.
        const PointerCursor arrow = cursorAt(onToolbar);
        QVERIFY(arrow.isValid());
        QVERIFY2(arrow.pointsFromCorner(), "the toolbar shows the arrow");
        PointerCursor openHand;
        // The comma expression keeps the cursor from the try that passed. That image is the
        // reference for every later check for the open hand.
        E2E_WAIT((openHand = cursorAt(onPage), !openHand.pointsFromCorner()), "hand mode is on at start");
        const AccessibleNode* handOn = app().tree().named(viewer::kHandOnButton, viewer::kToggleRole);
        QVERIFY(handOn && handOn->checked);

        // H switches to the arrow and back.
        xinput::key(QStringLiteral("h"));
        // The pointer stays where it was, over the page, so this also shows that the key changes
        // the cursor without any mouse movement.
        E2E_WAIT(PointerCursor::current().pointsFromCorner(), "the arrow after H");
        // The button changes its name with the mode, so it is looked up by the name it has when
        // the hand is off; the first half of the condition guards the second against a missing
        // node.
        E2E_WAIT_TREE(tree.named(viewer::kHandOffButton, viewer::kToggleRole)
                      && !tree.named(viewer::kHandOffButton, viewer::kToggleRole)->checked);
        xinput::key(QStringLiteral("h"));
        E2E_WAIT(PointerCursor::current().sameImageAs(openHand), "the open hand after H again");

        // A drag on the pages closes the hand while it lasts.
        xinput::press();
        // The button went down where the pointer already was, on the page. It is released only
        // after the closed hand has been seen, because the shape lasts no longer than the drag.
        xinput::glide(onPage, onPage + QPoint(0, -80), 6);
        PointerCursor closedHand;
        E2E_WAIT((closedHand = PointerCursor::current(), !closedHand.sameImageAs(openHand)), "the closed hand");
        // The wait above accepts any cursor that differs from the open hand, so the arrow has to
        // be ruled out separately.
        QVERIFY(!closedHand.pointsFromCorner());
        xinput::release();
        E2E_WAIT(PointerCursor::current().sameImageAs(openHand), "the open hand after the drag");

        // The toolbar's hand button and the context menu switch the mode too.
        QVERIFY(app().clickNode(viewer::kHandOnButton, viewer::kToggleRole));
        E2E_WAIT_TREE(tree.named(viewer::kHandOffButton, viewer::kToggleRole)
                      && !tree.named(viewer::kHandOffButton, viewer::kToggleRole)->checked);
        // Each try goes back to the page, since the cursor over the toolbar says nothing about the
        // mode.
        E2E_WAIT(cursorAt(onPage).pointsFromCorner(), "the arrow after the toolbar button");
        xinput::click(greyMargin(), xinput::Button::Right);
        QVERIFY(app().clickNode(QStringLiteral("Modo Mão (Pan) \U0001F590\uFE0F"), QStringLiteral("menu item")));
        E2E_WAIT(cursorAt(onPage).sameImageAs(openHand), "the open hand after the context menu");
        xinput::click(greyMargin(), xinput::Button::Right);
        // The first entry names the mode it would switch to, so offering selection means that hand
        // mode is on. value(0) gives an empty string while the menu has no entries, which keeps
        // the early tries valid.
        E2E_WAIT_TREE(viewer::menuEntries(tree).value(0) == QStringLiteral("Modo Seleção (Seta)"));
        xinput::key(QStringLiteral("Escape"));
    }

    void contextMenuOffersTheViewerCommands()
    {
        QVERIFY2(open(SystemLook::Light, _twelvePages), qPrintable(failure()));
        // Kept because the position check below compares the menu with the point that was clicked.
        const QPoint pointer = greyMargin();
        xinput::click(pointer, xinput::Button::Right);
        E2E_WAIT_TREE(!viewer::menuEntries(tree).isEmpty());

        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(
            viewer::menuEntries(tree),
            (QStringList{QStringLiteral("Modo Seleção (Seta)"), QStringLiteral("Centralizar na Tela (Cmd + 0)"),
                         QStringLiteral("Aumentar Zoom (+25%)"), QStringLiteral("Reduzir Zoom (-25%)"),
                         QStringLiteral("Página Anterior"), QStringLiteral("Próxima Página"),
                         QStringLiteral("Sobre o Orvalis Viewer..."), QStringLiteral("Fechar Documento (Cmd + W)")}));
        // It opens at the click, moved up as far as it must to stay inside the window.
        const QRect first = viewer::menuEntry(tree, QStringLiteral("Modo Seleção (Seta)"))->extents;
        const QRect last = viewer::menuEntry(tree, QStringLiteral("Fechar Documento (Cmd + W)"))->extents;
        // For a click at (264, 400), the menu may start between x = 256 and 272 and no lower than
        // y = 460, and must end at or below y = 400 but inside the window. A menu near the bottom
        // edge may therefore start well above the click.
        QVERIFY2(qAbs(first.left() - pointer.x()) <= 8 && first.top() <= pointer.y() + 60
                     && last.bottom() >= pointer.y() && last.bottom() <= app().windowRect().bottom(),
                 qPrintable(QStringLiteral("menu from %1,%2 to %3 for a click at %4,%5")
                                .arg(first.left())
                                .arg(first.top())
                                .arg(last.bottom())
                                .arg(pointer.x())
                                .arg(pointer.y())));

        // Dismissing it runs nothing.
        xinput::key(QStringLiteral("Escape"));
        E2E_WAIT_TREE(viewer::menuEntries(tree).isEmpty());
        // A zoom command would change this text and the mode command would rename the hand button,
        // so together they show that neither ran.
        QCOMPARE(viewer::zoomText(app().tree()), QStringLiteral("160%"));
        QVERIFY(app().tree().named(viewer::kHandOnButton));
    }

    void optionsMenuEntries_data()
    {
        QTest::addColumn<bool>("documentOpen");
        QTest::newRow("no document") << false;
        QTest::newRow("document open") << true;
    }

    void optionsMenuEntries()
    {
        QFETCH(bool, documentOpen);
        if (documentOpen)
            QVERIFY2(open(SystemLook::Light, _twelvePages), qPrintable(failure()));
        else
            QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
        QVERIFY(app().clickNode(viewer::kMenuButton, QStringLiteral("push button")));
        E2E_WAIT_TREE(!viewer::menuEntries(tree).isEmpty());

        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::menuEntries(tree),
                 (QStringList{QStringLiteral("Abrir PDF..."), QStringLiteral("Fechar Documento"),
                              QStringLiteral("Sobre o App..."), QStringLiteral("Visitar Website"),
                              QStringLiteral("Sair do Aplicativo")}));
        // Closing is the entry whose state depends on a document being open; the test data runs
        // both cases.
        QCOMPARE(viewer::menuEntry(tree, QStringLiteral("Fechar Documento"))->enabled, documentOpen);
        QVERIFY(viewer::menuEntry(tree, QStringLiteral("Abrir PDF..."))->enabled);
        // It drops below the menu button.
        const QRect button = tree.named(viewer::kMenuButton)->extents;
        QVERIFY(viewer::menuEntry(tree, QStringLiteral("Abrir PDF..."))->extents.top() >= button.bottom());

        // A disabled entry does nothing when clicked; the menu stays. Once the pointer, moved on to
        // the last entry (away from the button's tooltip), highlights it, the click has been handled.
        if (!documentOpen) {
            const QRect next = viewer::menuEntry(tree, QStringLiteral("Sair do Aplicativo"))->extents;
            // Three pixels inside the entry's left edge, beside its text, so that the sample shows
            // the background, which changes with the highlight.
            const QPoint beside = app().inWindow(QPoint(next.left() + 3, next.center().y()));
            // Read before the pointer gets there. Sampled after the move, the entry could already
            // be lit, and the wait for a different colour would never end.
            const QColor unlit = app().grab().pixelColor(beside);
            xinput::click(viewer::menuEntry(tree, QStringLiteral("Fechar Documento"))->extents.center());
            xinput::moveTo(next.center());
            QColor seen;
            E2E_WAIT((seen = app().grab().pixelColor(beside), seen != unlit),
                     QStringLiteral("the next entry stays %1").arg(viewer::describe(seen)));
            QVERIFY(!viewer::menuEntries(app().tree()).isEmpty());
        }
        xinput::key(QStringLiteral("Escape"));
        E2E_WAIT_TREE(viewer::menuEntries(tree).isEmpty());
        // With a document open, this also shows that opening and dismissing the menu did not close
        // it.
        QCOMPARE(viewer::isShown(app().tree(), viewer::kEmptyState), !documentOpen);
    }

    void exitEntryQuits()
    {
        QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
        QVERIFY(app().clickNode(viewer::kMenuButton, QStringLiteral("push button")));
        // Announced before the click, because the process may be gone as soon as the entry runs.
        expectTheViewerToEnd();
        QVERIFY(app().clickNode(QStringLiteral("Sair do Aplicativo"), QStringLiteral("menu item")));
        // An empty optional does not equal 0, so a program that never ends fails here just like
        // one that ends with an error code.
        QCOMPARE(app().waitForEnd(), std::optional<int>(0));
    }

    void aboutDialogOpensAndCloses_data()
    {
        QTest::addColumn<SystemLook>("look");
        QTest::addColumn<MenuRoute>("route");
        QTest::addColumn<bool>("closeIcon");
        QTest::addColumn<QColor>("card");
        const QColor white(0xFF, 0xFF, 0xFF);
        const QColor dark(0x28, 0x28, 0x28);
        // Four of the eight combinations are enough to pair each menu with each way of closing,
        // each look with each menu, and each look with each way of closing. Changing one row
        // breaks that cover.
        QTest::newRow("options menu, Fechar, light") << SystemLook::Light << MenuRoute::OptionsMenu << false << white;
        QTest::newRow("options menu, close icon, dark") << SystemLook::Dark << MenuRoute::OptionsMenu << true << dark;
        QTest::newRow("context menu, Fechar, dark") << SystemLook::Dark << MenuRoute::ContextMenu << false << dark;
        QTest::newRow("context menu, close icon, light")
            << SystemLook::Light << MenuRoute::ContextMenu << true << white;
    }

    void aboutDialogOpensAndCloses()
    {
        QFETCH(SystemLook, look);
        QFETCH(MenuRoute, route);
        QFETCH(bool, closeIcon);
        QFETCH(QColor, card);
        QVERIFY2(open(look, _twelvePages), qPrintable(failure()));
        // The two menus word the entry differently, so each route looks for its own text.
        if (route == MenuRoute::OptionsMenu) {
            QVERIFY(app().clickNode(viewer::kMenuButton, QStringLiteral("push button")));
            QVERIFY(app().clickNode(QStringLiteral("Sobre o App..."), QStringLiteral("menu item")));
        } else {
            xinput::click(greyMargin(), xinput::Button::Right);
            QVERIFY(app().clickNode(QStringLiteral("Sobre o Orvalis Viewer..."), QStringLiteral("menu item")));
        }
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kAboutDialog));

        // The dialog and the closing buttons found below point into this snapshot, so it must not
        // be assigned again while they are in use.
        AccessibilitySnapshot tree = app().tree();
        const AccessibleNode* dialog = tree.named(viewer::kAboutDialog);
        // The search is limited to the dialog's own nodes, because "Visitar Website" is also the
        // name of an entry in the options menu.
        for (const QString& text : {QStringLiteral("v1.0.0 Stable"), QStringLiteral("Orvalis Platform Member"),
                                    QStringLiteral("Visitar Website")})
            QVERIFY2(!tree.all([&](const AccessibleNode& node) { return node.name == text; }, dialog).isEmpty(),
                     qPrintable(text));
        QVERIFY(viewer::menuEntries(tree).isEmpty());

        // The scrim darkens the window behind the card; the card itself is not darkened.
        parkPointer();
        const QColor expected = scrimmed(toolbarBackground(look));
        QColor seen;
        // Polled, since a grab can come before the scrim is fully drawn. The last colour seen is
        // kept for the failure message.
        E2E_WAIT((seen = app().grab().pixelColor(8, 3), viewer::near(seen, expected)),
                 QStringLiteral("toolbar behind the scrim %1, expected %2")
                     .arg(viewer::describe(seen), viewer::describe(expected)));
        const QRect cardRect = app().inWindow(dialog->extents);
        const QColor cardPixel = app().grab().pixelColor(cardRect.left() + 12, cardRect.center().y());
        QVERIFY2(viewer::near(cardPixel, card), qPrintable(viewer::describe(cardPixel)));

        // The close icon is the small "Fechar" in the corner, the button the wide one below.
        const QList<const AccessibleNode*> closers = tree.all(
            [](const AccessibleNode& node) {
                return node.name == QLatin1String("Fechar") && node.role == QLatin1String("push button");
            },
            dialog);
        QCOMPARE(closers.size(), 2);
        // Both buttons have the same name and role, so the narrower one is taken as the icon; the
        // check on their top edges then confirms that choice.
        const AccessibleNode* icon =
            closers[0]->extents.width() < closers[1]->extents.width() ? closers[0] : closers[1];
        const AccessibleNode* button = icon == closers[0] ? closers[1] : closers[0];
        QVERIFY(icon->extents.top() < button->extents.top());
        xinput::click((closeIcon ? icon : button)->extents.center());

        E2E_WAIT_TREE(!viewer::isShown(tree, viewer::kAboutDialog));
        parkPointer();
        // The dialog leaving the tree does not prove that the scrim has left the screen, so the
        // toolbar must get its plain colour back as well.
        E2E_WAIT((seen = app().grab().pixelColor(8, 3), viewer::near(seen, toolbarBackground(look))),
                 QStringLiteral("toolbar after closing %1").arg(viewer::describe(seen)));
        QCOMPARE(viewer::pageCountText(app().tree()), QStringLiteral("/ 12"));
    }

    void copiedTextReachesTheClipboard()
    {
        QVERIFY2(open(SystemLook::Light, _textPages), qPrintable(failure()));
        // A known text goes in first, so that nothing left over from earlier can pass for the
        // viewer's copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("before the copy"));

        // A click on the page gives the view the keyboard; then select all and copy.
        xinput::click(documentOnScreen().center());
        xinput::key(QStringLiteral("ctrl+a"));
        xinput::key(QStringLiteral("ctrl+c"));

        QString copied;
        E2E_WAIT((copied = QGuiApplication::clipboard()->text(), copied.contains(QLatin1String("second line"))),
                 QStringLiteral("the clipboard holds \"%1\"").arg(copied));
        for (const QString& line : {QStringLiteral("Page 1"), QStringLiteral("Orvalis copies this line."),
                                    QStringLiteral("And this second line."), QStringLiteral("Page 2")})
            QVERIFY2(copied.contains(line), qPrintable(copied));
        // indexOf() gives -1 for a missing text, which would count as coming first. The loop above
        // has already made sure that both are there.
        QVERIFY(copied.indexOf(QLatin1String("Page 1")) < copied.indexOf(QLatin1String("Page 2")));
        // Lines end as plain text does here: a line feed, no carriage return.
        QVERIFY2(copied.contains(QLatin1Char('\n')) && !copied.contains(QLatin1Char('\r')), qPrintable(copied));

        // Select all also offered the text for a middle-click paste, as it is in X11's primary selection.
        QString primary;
        E2E_WAIT((primary = QGuiApplication::clipboard()->text(QClipboard::Selection), primary == copied),
                 QStringLiteral("the primary selection holds \"%1\"").arg(primary));
    }

    // A program copied on its own, without the module that reads a document's permission word
    // (as a packaging slip would leave it): whether a document restricts copying is not known,
    // so copying is refused, here in a document that restricts nothing, and the console says why.
    void aCopyIsRefusedWhenThePermissionsCannotBeRead()
    {
        const QString folder = _fixtures.path(QStringLiteral("copied-program"));
        QVERIFY(QDir().mkpath(folder));
        const QString program = QDir(folder).filePath(QStringLiteral("orvalis-viewer"));
        // QFile::copy() does not overwrite, so a copy that is already in place is used as it is.
        QVERIFY(QFileInfo::exists(program) || QFile::copy(QStringLiteral(ORVALIS_VIEWER_BINARY), program));
        QVERIFY2(launch(SystemLook::Light, {_textPages}, {}, program), qPrintable(failure()));
        // The same condition as in open(), which cannot be used here because it has no way to
        // start another program file.
        E2E_WAIT_TREE(!viewer::pageCountText(tree).isEmpty() && viewer::pageCountText(tree) != QLatin1String("/ 0"));
        QString console;
        E2E_WAIT((console = app().console(), console.contains(QLatin1String("PDF structure module did not load"))),
                 console);
        QGuiApplication::clipboard()->setText(QStringLiteral("before the copy"));

        // "Page 1" selected with the pointer, once its text is there (the text cursor shows).
        QRect line;
        E2E_WAIT(!(line = firstTextLine()).isEmpty(), QStringLiteral("no text drawn on the page"));
        // One pixel inside the first letter, so that the text cursor shows and the drag starts on
        // the text.
        const QPoint start(line.left() + 1, line.center().y());
        const PointerCursor arrow = cursorAt(greyMargin());
        // The last try leaves the pointer on the start point, which is where the press below
        // begins the selection.
        E2E_WAIT(!cursorAt(start).sameImageAs(arrow), QStringLiteral("the text cursor over the first line"));
        xinput::press();
        xinput::glide(start, QPoint(line.right() + 1, line.center().y()));
        xinput::release();

        // Its menu offers Copy while copying may be allowed; the permission word is read after
        // the first page is drawn, and once it is known to be unreadable, Copy is gone.
        QStringList entries;
        // Each try opens the menu anew, because the answer can change between two tries. An empty
        // list means that no menu showed, and must not count as Copy being gone.
        E2E_WAIT(
            (entries = selectionMenuAt(line.center()), !entries.isEmpty() && !entries.contains(QLatin1String("Copy"))),
            entries.join(QStringLiteral(", ")));
        QCOMPARE(entries, QStringList{QStringLiteral("Select all")});

        // Cmd+C does nothing, also with all text selected; End, pressed after it, shows it was handled.
        xinput::key(QStringLiteral("ctrl+a"));
        xinput::key(QStringLiteral("ctrl+c"));
        xinput::key(QStringLiteral("End"));
        // The document has two pages, so End brings the field to 2. Checking the clipboard without
        // this wait could pass before the copy keys had been handled.
        E2E_WAIT(app().pageFieldText() == QLatin1String("2"), app().pageFieldText());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before the copy"));
    }

private:
    // The bounding box, on the screen, of the topmost line of black text on the page in view
    // (the page is the white run across the middle of the document's area; its shadow is left out).
    QRect firstTextLine()
    {
        const QImage window = app().grab();
        // Cut to the window's image, because reading a pixel outside it is not valid.
        const QRect area = app().inWindow(documentOnScreen()).intersected(window.rect());
        const int middle = area.center().y();
        // The edges start swapped so that the first white pixel sets both. If there is none, they
        // stay swapped, the scan below visits no column and the result is empty, which the
        // caller's wait takes as not drawn yet.
        int pageLeft = area.right();
        int pageRight = area.left();
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(window.pixel(x, middle)) >= 250) {
                pageLeft = qMin(pageLeft, x);
                pageRight = qMax(pageRight, x);
            }
        }
        // Each channel is tested on its own, because a grey value would let strong colours
        // through: pure red has a qGray of 87, below 90, but its red channel is 255.
        const auto isInk = [](QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90; };
        QRect found;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRect row;
            for (int x = pageLeft + 1; x < pageRight; ++x)
                if (isInk(window.pixel(x, y)))
                    row |= QRect(x, y, 1, 1);
            // Empty rows above the text are skipped; the first one below it ends the search. With
            // ink in rows 120 to 131, row 132 stops the loop and the box is 12 pixels high.
            if (row.isEmpty() && !found.isEmpty())
                break;  // the line has ended
            found |= row;
        }
        // Back from window to screen coordinates, as the callers pass the box on to xinput.
        return found.translated(app().windowRect().topLeft());
    }

    // Right-clicks at `point` and reads the menu that shows, then dismisses it.
    QStringList selectionMenuAt(QPoint point)
    {
        xinput::click(point, xinput::Button::Right);
        QStringList entries;
        // On a timeout the list returned is empty, which the polling caller takes as a reason to
        // try again.
        if (!app().waitForTree([&](const AccessibilitySnapshot& tree) {
                entries = viewer::menuEntries(tree);
                return !entries.isEmpty();
            }))
            return {};
        xinput::key(QStringLiteral("Escape"));
        // The menu has to be gone before the caller's next try, or that try could read the old
        // entries. The result is not checked, so a menu that stays does not fail here.
        app().waitForTree([](const AccessibilitySnapshot& tree) { return viewer::menuEntries(tree).isEmpty(); });
        return entries;
    }
};

ORVALIS_E2E_MAIN(ModesAndDialogsTest)
#include "tst_x11_modes_and_dialogs.moc"
