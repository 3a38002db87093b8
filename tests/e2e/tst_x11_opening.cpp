// Opening and closing documents in the real program: from the command line, through the
// open-file dialog (typed into like a person does), and the failure display for files
// that cannot be opened.

#include "document_view/open_failure_text.h"
#include "e2e_test.h"
#include "engine/api/pdf_open_failure.h"
#include "platform/native_path.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the real viewer under X11 and checks it from outside, through its accessibility tree, its
// screenshots and its list of windows. Each test starts the program anew with launch(), sends
// input, waits for the tree or the picture to reach the expected state, and only then compares
// details. The enums are columns of the data-driven tests, so one test body covers several ways to
// open or close a document. The documents for most tests are written once in initTestCase() and
// shared. closeDocument() serves both closing tests, which must look for a failure after calling
// it.
enum class DialogTrigger { Shortcut, ToolbarButton, EmptyStateButton };
enum class CloseRoute { Shortcut, OptionsMenu, ContextMenu };

const QColor kViewGrey(0x9E, 0x9E, 0x9E);

}  // namespace

// QTest columns carry their values through Qt's meta-type system. The macro specialises a Qt
// template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogTrigger)
Q_DECLARE_METATYPE(CloseRoute)

class OpeningTest : public EndToEndTest {
    Q_OBJECT
private:
    // Lives as long as the test object, so the files made through it serve every launch.
    PdfFixtures _fixtures;
    // Path of the marked twelve-page document; empty until initTestCase() has run.
    QString _twelvePages;
    QString _textPage;

    // Closes the open document the way `route` says.
    void closeDocument(CloseRoute route)
    {
        // A failing QVERIFY in here returns from this helper only, not from the test that called
        // it.
        switch (route) {
        case CloseRoute::Shortcut:
            xinput::key(QStringLiteral("ctrl+w"));
            break;
        case CloseRoute::OptionsMenu:
            QVERIFY(app().clickNode(viewer::kMenuButton));
            QVERIFY(app().clickNode(QStringLiteral("Fechar Documento"), QStringLiteral("menu item")));
            break;
        case CloseRoute::ContextMenu: {
            const QRect document = viewer::documentRect(app().tree(), app().windowRect());
            // The click uses screen coordinates, which documentRect() gives when passed the
            // window's rectangle. Four pixels in from the left edge is the grey margin, not the
            // page: at the opening zoom the margin of 8 units is about 8 × 1.6 = 13 pixels wide.
            xinput::click(QPoint(document.left() + 4, document.center().y()), xinput::Button::Right);
            QVERIFY(app().clickNode(QStringLiteral("Fechar Documento (Cmd + W)"), QStringLiteral("menu item")));
            break;
        }
        }
    }

private slots:
    // QtTest runs this once before the tests; when it fails, none of them runs.
    void initTestCase()
    {
        QVERIFY(_fixtures.isValid());
        // The pages carry marks that topPageMark() reads back from a screenshot, which tells which
        // page stands at the top of the view.
        _twelvePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("twelve.pdf")), 12);
        // One A4 page with real text. Its baseline at y = 780 is 62 points below the top edge of
        // 842, so the line is in view when the document opens.
        _textPage = _fixtures.handWritten(QStringLiteral("text.pdf"), "/MediaBox [0 0 595 842]",
                                          "BT /F1 14 Tf 40 780 Td (A line a screen reader reads.) Tj ET");
        QVERIFY(!_twelvePages.isEmpty() && !_textPage.isEmpty());
    }

    void commandLineOpensTheDocument_data()
    {
        // The column names must match the variable names given to QFETCH in the test, which looks
        // them up by name.
        QTest::addColumn<SystemLook>("look");
        QTest::addColumn<QColor>("toolbarBackground");
        QTest::addColumn<QColor>("sidebarBackground");
        QTest::newRow("light") << SystemLook::Light << QColor(0xEB, 0xEC, 0xEF) << QColor(0xF0, 0xF0, 0xF2);
        QTest::newRow("dark") << SystemLook::Dark << QColor(0x28, 0x28, 0x28) << QColor(0x25, 0x25, 0x25);
    }

    void commandLineOpensTheDocument()
    {
        QFETCH(SystemLook, look);
        QFETCH(QColor, toolbarBackground);
        QFETCH(QColor, sidebarBackground);
        QVERIFY2(launch(look, {_twelvePages}), qPrintable(failure()));

        // `tree` in the condition is the macro's own. The snapshot on the next line is taken after
        // the wait, so the comparisons below all read one and the same state.
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), QStringLiteral("twelve.pdf"));
        // The view opens at its cover zoom: the 611-unit-wide column fills the 980-pixel view.
        QCOMPARE(viewer::zoomText(tree), QStringLiteral("160%"));
        QCOMPARE(app().pageFieldText(), QStringLiteral("1"));
        // The whole list is compared, which checks the number of rows and their order as well as
        // their names.
        QStringList rows;
        for (int page = 1; page <= 12; ++page)
            rows << QStringLiteral("Página %1").arg(page);
        QCOMPARE(viewer::sidebarRows(tree), rows);
        QVERIFY(!viewer::isShown(tree, viewer::kEmptyState));

        // A sidebar row lights up under the pointer, so the pointer goes out of the way before
        // colours are read.
        parkPointer();
        const QRect window = app().windowRect();
        // Screenshots are indexed from the window's corner, while the tree's rectangles are on the
        // screen; inWindow() converts one to the other.
        const QRect document = app().inWindow(viewer::documentRect(tree, window));
        QImage shot;
        // The comma expression stores the picture before testing it, so after the wait `shot` is
        // the very frame that passed and the pixel checks below read that frame.
        E2E_WAIT((shot = app().grab(), viewer::topPageMark(shot, document) == 1), "page 1 at the top of the view");
        QCOMPARE(viewer::highlightedSidebarRows(shot, tree, window), QList<int>{1});
        QVERIFY2(viewer::near(shot.pixelColor(8, 3), toolbarBackground),
                 qPrintable(viewer::describe(shot.pixelColor(8, 3))));
        const QRect sidebar = app().inWindow(tree.named(viewer::kSidebar)->extents);
        const QColor sidebarPixel = shot.pixelColor(sidebar.right() - 4, sidebar.bottom() - 4);
        QVERIFY2(viewer::near(sidebarPixel, sidebarBackground), qPrintable(viewer::describe(sidebarPixel)));
        // The page column: grey margins of 8 units on both sides of the white page.
        const int row = document.center().y();
        const QColor margin = shot.pixelColor(document.left() + 4, row);
        QVERIFY2(viewer::near(margin, kViewGrey), qPrintable(viewer::describe(margin)));
        // The opening zoom is 980 / 611 = 1.6039, so the white page should be 595 × 1.6039 = 954
        // pixels wide; 951 to 957 passes.
        QCOMPARE_LE(qAbs(viewer::pageWidthOnRow(shot, document, row) - qRound(595 * 1.6039)), 3);
    }

    // A name that is not valid UTF-8, given with its bytes (the toolkit's process launcher would
    // turn them into others, so a shell hands them over), opens and shows with replacement
    // characters; so does the same file chosen in the dialog, which lists it that way.
    void nameThatIsNotUtf8Opens_data()
    {
        QTest::addColumn<bool>("fromDialog");
        QTest::newRow("command line") << false;
        QTest::newRow("dialog") << true;
    }

    void nameThatIsNotUtf8Opens()
    {
        QFETCH(bool, fromDialog);
        const QString path =
            renameToBytes(viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("bad.pdf")), 7), "bad\xff\xfe.pdf");
        QVERIFY(!path.isEmpty());
        // Gives the file its plain name again however the test ends, also when a check returns
        // early. It is set up after the check above, so it never runs with an empty path.
        const auto renameBack = qScopeGuard([&] { renameToBytes(path, "bad.pdf"); });
        if (fromDialog) {
            // The name as decoded holds replacement characters, which keyboard layouts do not
            // normally offer, so keys are bound for them before anything is typed.
            QVERIFY(xinput::bindKeysFor(QFile::decodeName(nativeBytesOfPath(path))));
            QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
            xinput::key(QStringLiteral("ctrl+o"));
            const qulonglong dialog = waitForDialogWindow();
            QVERIFY2(dialog != 0, "the open-file dialog did not show");
            typeIntoDialog(dialog, QFile::decodeName(nativeBytesOfPath(path)));
        } else {
            QByteArray printable;
            // Writes each byte as a backslash and three octal digits: "b" becomes \142, "/"
            // becomes \057 and the byte 0xff becomes \377. The cast to uchar matters where char is
            // signed, as 0xff would otherwise be the number -1. The result is plain ASCII, which
            // the process launcher passes on unchanged.
            for (const char byte : nativeBytesOfPath(path))
                printable += QByteArray::number(uchar(byte), 8).rightJustified(3, '0').prepend('\\');
            // After -c and the script, the shell takes the next argument as $0, here the viewer,
            // and the one after as $1, the octal text that printf turns back into bytes. With exec
            // the launched process becomes the viewer itself rather than staying on as its parent.
            // The inner quotes keep a path with spaces in one piece.
            QVERIFY2(launch(SystemLook::Light,
                            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$1\")\""),
                             QStringLiteral(ORVALIS_VIEWER_BINARY), QString::fromLatin1(printable)},
                            {}, QStringLiteral("/bin/sh")),
                     qPrintable(failure()));
        }

        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 7"));
        // Neither 0xff nor 0xfe can occur in UTF-8, so each becomes one replacement character,
        // U+FFFD, whose UTF-8 form is EF BF BD.
        QCOMPARE(viewer::title(app().tree()), QString::fromUtf8("bad\xef\xbf\xbd\xef\xbf\xbd.pdf"));
        parkPointer();
        const QRect document = app().inWindow(viewer::documentRect(app().tree(), app().windowRect()));
        E2E_WAIT(viewer::topPageMark(app().grab(), document) == 1, "page 1 at the top of the view");
    }

    void dialogOpensTheTypedPath_data()
    {
        QTest::addColumn<DialogTrigger>("trigger");
        // The row names say Cmd, as the program's own menu texts do; the key sent is Ctrl.
        QTest::newRow("Cmd+O") << DialogTrigger::Shortcut;
        QTest::newRow("toolbar button") << DialogTrigger::ToolbarButton;
        QTest::newRow("empty-state button") << DialogTrigger::EmptyStateButton;
    }

    // The dialog's folder history is kept nowhere: the user's settings folder stays empty.
    void dialogOpensTheTypedPath()
    {
        QFETCH(DialogTrigger, trigger);
        // A new folder for each row, so whatever is found in it at the end was written during this
        // run.
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        QVERIFY2(launch(SystemLook::Light, {}, {QStringLiteral("XDG_CONFIG_HOME=") + settings.path()}),
                 qPrintable(failure()));
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));

        switch (trigger) {
        case DialogTrigger::Shortcut:
            xinput::key(QStringLiteral("ctrl+o"));
            break;
        case DialogTrigger::ToolbarButton:
            QVERIFY(app().clickNode(QStringLiteral("Abrir PDF"), QStringLiteral("push button")));
            break;
        case DialogTrigger::EmptyStateButton:
            QVERIFY(app().clickNode(QStringLiteral("Selecionar PDF do Finder"), QStringLiteral("push button")));
            break;
        }
        const qulonglong dialog = waitForDialogWindow();
        QVERIFY2(dialog != 0, "the open-file dialog did not show");
        typeIntoDialog(dialog, _twelvePages);

        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));
        QCOMPARE(viewer::title(app().tree()), QStringLiteral("twelve.pdf"));
        // Only the main window is left. This is checked without waiting: by the time the document
        // shows, the dialog must be gone.
        QVERIFY(xinput::windows(app().processId(), QStringLiteral(".+")) == QList<qulonglong>{app().window()});
        const QStringList written = QDir(settings.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
    }

    void cancelledDialogOpensNothing()
    {
        QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));
        xinput::key(QStringLiteral("ctrl+o"));
        const qulonglong dialog = waitForDialogWindow();
        QVERIFY2(dialog != 0, "the open-file dialog did not show");
        // Escape has to reach the dialog rather than the main window, so the dialog gets the
        // keyboard first.
        xinput::focusWindow(dialog);
        xinput::key(QStringLiteral("Escape"));
        E2E_WAIT(xinput::windows(app().processId(), QStringLiteral(".+")) == QList<qulonglong>{app().window()},
                 "the dialog closes");
        const AccessibilitySnapshot tree = app().tree();
        QVERIFY(viewer::isShown(tree, viewer::kEmptyState));
        QCOMPARE(viewer::title(tree), QStringLiteral("Orvalis Viewer"));
    }

    // The failure display in the real window: its words are those of the failure (which
    // failure each file gets, and the words for each, are checked without a window).
    void failingFileShowsTheFailure()
    {
        const QString fileName = QStringLiteral("notes.pdf");
        // The expected words come from the program's own functions, so a change of wording does
        // not break this test.
        const QString message = openFailureText(pdfOpenFailure(PdfiumError::Format));
        const QString path = _fixtures.textFile(fileName);
        QVERIFY(!path.isEmpty());
        QVERIFY2(launch(SystemLook::Light, {path}), qPrintable(failure()));

        QString failureText;
        E2E_WAIT_TREE(([&] {
            // The failure text is a selectable text view without a name of its own.
            for (const AccessibleNode* node : tree.all([](const AccessibleNode& n) {
                     return (n.role == QLatin1String("label") || n.role == QLatin1String("text")) && n.name.isEmpty();
                 })) {
                failureText = app().text(*node);
                // The display may hold more than the message, so containing it is enough.
                if (failureText.contains(message))
                    return true;
            }
            return false;
        }()));
        AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), fileName);
        // A file that failed still counts as the open document: the title is its name and the
        // count reads "/ 0", whereas with no document there is no count.
        QCOMPARE(viewer::pageCountText(tree), QStringLiteral("/ 0"));

        parkPointer();
        const QRect document = app().inWindow(viewer::documentRect(tree, app().windowRect()));
        const QImage shot = app().grab();
        const QColor panel = shot.pixelColor(document.left() + 3, document.bottom() - 3);
        QVERIFY2(viewer::near(panel, QColor(0x21, 0x96, 0xF3)), qPrintable(viewer::describe(panel)));

        // Zooming has nothing to act on.
        xinput::key(QStringLiteral("ctrl+equal"));
        // No change can be waited for here, and reading the zoom at once could pass merely because
        // the key was not handled yet. This returns a tree taken after the program has dealt with
        // the key, or nothing when that never showed.
        const std::optional<AccessibilitySnapshot> after = treeAfterTheInputSoFar();
        QVERIFY2(after, "the hand-mode button never changed");
        QCOMPARE(viewer::zoomText(*after), QStringLiteral("100%"));
    }

    void screenReaderReadsThePagesOfTheFirstDocument_data()
    {
        QTest::addColumn<bool>("fromTheCommandLine");
        QTest::newRow("launched with the file") << true;
        QTest::newRow("first Cmd+O of the run") << false;
    }

    // The first document view of a run is what an assistive technology sees first: a document
    // whose text is the text of the pages in view, as every later one is.
    void screenReaderReadsThePagesOfTheFirstDocument()
    {
        QFETCH(bool, fromTheCommandLine);
        if (fromTheCommandLine) {
            QVERIFY2(launch(SystemLook::Light, {_textPage}), qPrintable(failure()));
        } else {
            QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
            E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));
            xinput::key(QStringLiteral("ctrl+o"));
            const qulonglong dialog = waitForDialogWindow();
            QVERIFY2(dialog != 0, "the open-file dialog did not show");
            typeIntoDialog(dialog, _textPage);
        }
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 1"));
        // The page count alone does not promise the document node, and the next line dereferences
        // it, so its presence is waited for separately.
        E2E_WAIT_TREE(tree.named(viewer::kDocument));
        const AccessibleNode document = *app().tree().named(viewer::kDocument);
        QCOMPARE(document.role, QStringLiteral("document"));
        QString text;
        E2E_WAIT((text = app().text(document), text.contains(QLatin1String("A line a screen reader reads."))),
                 QStringLiteral("the document's text is \"%1\"").arg(text));
        // The wait ends as soon as the line is contained in the text; this comparison also rules
        // out anything before or after it.
        QCOMPARE(text, QStringLiteral("A line a screen reader reads."));
    }

    void closingShowsTheEmptyStateAgain_data()
    {
        QTest::addColumn<CloseRoute>("route");
        QTest::newRow("Cmd+W") << CloseRoute::Shortcut;
        QTest::newRow("options menu") << CloseRoute::OptionsMenu;
        QTest::newRow("context menu") << CloseRoute::ContextMenu;
    }

    void closingShowsTheEmptyStateAgain()
    {
        QFETCH(CloseRoute, route);
        QVERIFY2(launch(SystemLook::Light, {_twelvePages}), qPrintable(failure()));
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));

        closeDocument(route);
        // A failed check inside closeDocument() ends only that call, so without this the test
        // would go on with the document still open.
        if (QTest::currentTestFailed())
            return;

        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), QStringLiteral("Orvalis Viewer"));
        QVERIFY(viewer::zoomText(tree).isEmpty());
        QVERIFY(viewer::pageCountText(tree).isEmpty());
        QVERIFY(viewer::sidebarRows(tree).isEmpty());
        // Two of the routes go through a menu, which must not stay open after the document has
        // gone.
        QVERIFY(viewer::menuEntries(tree).isEmpty());

        parkPointer();
        const QImage shot = app().grab();
        const QColor body = shot.pixelColor(20, shot.height() - 20);
        QVERIFY2(viewer::near(body, QColor(0xF5, 0xF5, 0xF7)), qPrintable(viewer::describe(body)));
    }

    // The pages held the focus when the document went away; the shortcuts answer again
    // without a click: Cmd+B and H change their modes, and Cmd+O shows the dialog.
    void shortcutsAfterClosingFromThePages_data() { closingShowsTheEmptyStateAgain_data(); }

    void shortcutsAfterClosingFromThePages()
    {
        QFETCH(CloseRoute, route);
        QVERIFY2(launch(SystemLook::Light, {_twelvePages}), qPrintable(failure()));
        // Waits for the sidebar's rows and the hand-on button too: the test relies on both modes
        // being on at the start, or the switches below would prove nothing.
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12") && viewer::sidebarRows(tree).size() > 2
                      && viewer::isShown(tree, viewer::kHandOnButton));
        const QRect document = viewer::documentRect(app().tree(), app().windowRect());
        // The click gives the pages the keyboard focus, which is then lost when the document
        // closes.
        xinput::click(document.center());
        closeDocument(route);
        if (QTest::currentTestFailed())
            return;
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));

        // These two keys go before Ctrl+O, since the dialog takes the keyboard once it shows.
        // Their effect is checked after a document is open again.
        xinput::key(QStringLiteral("ctrl+b"));
        xinput::key(QStringLiteral("h"));
        xinput::key(QStringLiteral("ctrl+o"));
        const qulonglong dialog = waitForDialogWindow();
        QVERIFY2(dialog != 0, "Cmd+O did not show the open-file dialog");
        typeIntoDialog(dialog, _twelvePages);

        // The document opens with the sidebar hidden and hand mode off.
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kHandOffButton));
        const AccessibilitySnapshot tree = app().tree();
        QVERIFY(viewer::sidebarRows(tree).isEmpty());
        QVERIFY(!viewer::isShown(tree, viewer::kSidebar));
    }
};

// Supplies the program's entry point for this test class. The class is defined in a source file,
// so its moc output is included below, after the definition it needs.
ORVALIS_E2E_MAIN(OpeningTest)
#include "tst_x11_opening.moc"
