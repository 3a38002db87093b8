// Files dragged from another program onto the real viewer with X drag and drop: the drop
// overlay while the drag hovers, opening on the drop, and drags that open nothing.

#include "e2e_test.h"
#include "platform/native_path.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"

namespace {

enum class DropSpot { PageField, OpenButton, MenuButton, Sidebar, Document };

// The source's window must lie clear of the viewer: dropThatOpensNothing moves the drag back to
// its centre and expects the viewer to see it leave.
const QPoint kSourceCorner(1380, 200);  // right of the viewer's 1200-pixel-wide window

// Expected colours, compared within viewer::near's default tolerance of 3 per channel. A change to
// the viewer's toolbar colours has to be repeated here.
QColor toolbarBackground(SystemLook look)
{
    return look == SystemLook::Dark ? QColor(0x28, 0x28, 0x28) : QColor(0xEB, 0xEC, 0xEF);
}

// The overlay's veil: black at 85 % in the dark theme, white at 85 % in the light one.
QColor veiled(const QColor& below, SystemLook look)
{
    QColor veil = look == SystemLook::Dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    veil.setAlphaF(0.85);
    // In the light look (235, 236, 239) becomes (252, 252, 253); in the dark look 40 becomes 6.
    // Both shifts are well beyond the tolerance of 3, so a toolbar without the veil can't pass for
    // a veiled one.
    return viewer::over(veil, below);
}

// Where `spot` lies on the screen, read from the accessibility tree.
QPoint spotOnScreen(DropSpot spot, const AccessibilitySnapshot& tree, const QRect& window)
{
    const AccessibleNode* node = nullptr;
    switch (spot) {
    case DropSpot::PageField:
        node = tree.named(viewer::kPageField);
        break;
    case DropSpot::OpenButton:
        node = tree.named(QStringLiteral("Abrir PDF"), QStringLiteral("push button"));
        break;
    case DropSpot::MenuButton:
        node = tree.named(viewer::kMenuButton);
        break;
    case DropSpot::Sidebar:
        // Needs the row of page 2 in the tree, which is why the test waits for more than two
        // sidebar rows before asking.
        node = viewer::sidebarRow(tree, 2);
        break;
    case DropSpot::Document:
        // The document area is computed from its neighbours' extents instead of being looked up,
        // so it returns directly.
        return viewer::documentRect(tree, window).center();
    }
    // A null point means the node wasn't found; the caller checks isNull() before dragging there.
    return node ? node->extents.center() : QPoint();
}

}  // namespace

// Lets Qt Test store the enum in a data column and fetch it back. It has to stand at global scope,
// before the first use with addColumn or QFETCH.
Q_DECLARE_METATYPE(DropSpot)

class DragAndDropTest : public EndToEndTest {
    Q_OBJECT
private:
    PdfFixtures _fixtures;
    QString _twelvePages;
    QString _fivePages;
    QString _textFile;

    // Hovers a drag of `files` over the middle of the viewer's window and checks the
    // overlay that covers the whole window, toolbar included.
    void hoverAndSeeTheOverlay(DragSource& source, SystemLook look)
    {
        const QRect window = app().windowRect();
        // Checked before the drag arrives, so that an overlay seen afterwards must come from this
        // drag.
        QVERIFY(!viewer::isShown(app().tree(), viewer::kDropOverlay));
        source.pickUpAndMoveTo(window.center());
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kDropOverlay));
        const QColor expected = veiled(toolbarBackground(look), look);
        QColor seen;
        // The comma expression grabs a fresh pixel at each evaluation and keeps it in seen for the
        // message. The point (8, 3) lies in the toolbar near the window's corner, so its colour
        // shows whether the veil covers the toolbar too.
        E2E_WAIT((seen = app().grab().pixelColor(8, 3), viewer::near(seen, expected)),
                 QStringLiteral("toolbar under the overlay %1, expected %2")
                     .arg(viewer::describe(seen), viewer::describe(expected)));
        const AccessibilitySnapshot tree = app().tree();
        QVERIFY(tree.named(QStringLiteral("Solte o arquivo PDF aqui"), QStringLiteral("label")));
        QVERIFY(tree.named(QStringLiteral("O documento será aberto imediatamente no Orvalis Viewer"),
                           QStringLiteral("label")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_fixtures.isValid());
        // The two documents differ in page count, so the toolbar's "/ 12" or "/ 5" is enough to
        // tell which one is open.
        _twelvePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("twelve.pdf")), 12);
        _fivePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("five.pdf")), 5);
        _textFile = _fixtures.textFile(QStringLiteral("notes.txt"));
        // writeMarkedDocument returns an empty path when it fails; stopping here keeps the tests
        // from dragging files that don't exist.
        QVERIFY(!_twelvePages.isEmpty() && !_fivePages.isEmpty() && !_textFile.isEmpty());
    }

    void droppedPdfOpens_data()
    {
        QTest::addColumn<SystemLook>("look");
        QTest::addColumn<QStringList>("openAtStart");
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("pageCount");
        const QStringList none;
        QTest::newRow("light") << SystemLook::Light << none << QStringList{_twelvePages} << QStringLiteral("twelve.pdf")
                               << QStringLiteral("/ 12");
        QTest::newRow("dark") << SystemLook::Dark << none << QStringList{_twelvePages} << QStringLiteral("twelve.pdf")
                              << QStringLiteral("/ 12");
        QTest::newRow("two files: the first opens")
            << SystemLook::Light << none << QStringList{_fivePages, _twelvePages} << QStringLiteral("five.pdf")
            << QStringLiteral("/ 5");
        QTest::newRow("replaces the open document")
            << SystemLook::Light << QStringList{_twelvePages} << QStringList{_fivePages} << QStringLiteral("five.pdf")
            << QStringLiteral("/ 5");
    }

    void droppedPdfOpens()
    {
        QFETCH(SystemLook, look);
        QFETCH(QStringList, openAtStart);
        QFETCH(QStringList, dragged);
        QFETCH(QString, opened);
        QFETCH(QString, pageCount);
        QVERIFY2(launch(look, openAtStart), qPrintable(failure()));
        // The first document must be open before the drag begins, or its late arrival could be
        // mixed up with the dropped one. The fixed "/ 12" holds because the only row that opens a
        // file at the start uses the twelve-page one.
        if (!openAtStart.isEmpty())
            E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));
        DragSource source;
        QVERIFY2(source.start(dragged, kSourceCorner), qPrintable(source.failure()));

        hoverAndSeeTheOverlay(source, look);
        source.release();

        E2E_WAIT_TREE(viewer::pageCountText(tree) == pageCount);
        // Taken after the page count has changed, so the title and the overlay are judged from one
        // and the same state.
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), opened);
        QVERIFY(!viewer::isShown(tree, viewer::kDropOverlay));
        // The source's own view of the drop: the viewer took the files as a copy.
        QCOMPARE(source.outcome(), QStringLiteral("copy"));
        parkPointer();
        QColor seen;
        // The tree only says that the overlay is gone; the pixel shows that its veil is no longer
        // painted either.
        E2E_WAIT((seen = app().grab().pixelColor(8, 3), viewer::near(seen, toolbarBackground(look))),
                 QStringLiteral("toolbar after the drop %1").arg(viewer::describe(seen)));
    }

    // A file manager escapes the bytes of a name that is not valid UTF-8 in the drop's URI list;
    // the viewer opens that file and shows its name with replacement characters.
    void droppedNameThatIsNotUtf8Opens()
    {
        const QString path =
            renameToBytes(viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("bad.pdf")), 5), "bad\xff\xfe.pdf");
        QVERIFY(!path.isEmpty());
        QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
        DragSource source;
        QVERIFY2(source.start({path}, kSourceCorner), qPrintable(source.failure()));
        hoverAndSeeTheOverlay(source, SystemLook::Light);
        source.release();

        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 5"));
        QCOMPARE(viewer::title(app().tree()), QString::fromUtf8("bad\xef\xbf\xbd\xef\xbf\xbd.pdf"));
        QCOMPARE(source.outcome(), QStringLiteral("copy"));
        QVERIFY(!renameToBytes(path, "bad.pdf").isEmpty());  // a name the fixtures' folder can remove
    }

    // Every part of the window is the page's drop target: no child takes the drag for itself.
    void dropOnAnyPartOfTheWindowOpens_data()
    {
        QTest::addColumn<DropSpot>("spot");
        QTest::newRow("page field") << DropSpot::PageField;
        QTest::newRow("toolbar's open button") << DropSpot::OpenButton;
        QTest::newRow("options button") << DropSpot::MenuButton;
        QTest::newRow("sidebar") << DropSpot::Sidebar;
        QTest::newRow("document") << DropSpot::Document;
    }

    void dropOnAnyPartOfTheWindowOpens()
    {
        QFETCH(DropSpot, spot);
        QVERIFY2(launch(SystemLook::Light, {_twelvePages}), qPrintable(failure()));
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12") && viewer::sidebarRows(tree).size() > 2);
        const QPoint target = spotOnScreen(spot, app().tree(), app().windowRect());
        QVERIFY(!target.isNull());
        DragSource source;
        QVERIFY2(source.start({_fivePages}, kSourceCorner), qPrintable(source.failure()));

        hoverAndSeeTheOverlay(source, SystemLook::Light);
        // Out again, and back in one motion: the drag enters the window right over the spot. Had
        // a child there taken it, the page would not see it enter, and the overlay would not
        // come back.
        source.moveTo(source.windowRect().center());
        E2E_WAIT_TREE(!viewer::isShown(tree, viewer::kDropOverlay));
        source.jumpTo(target);
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kDropOverlay));
        const QColor veil = veiled(toolbarBackground(SystemLook::Light), SystemLook::Light);
        QColor seen;
        E2E_WAIT((seen = app().grab().pixelColor(8, 3), viewer::near(seen, veil)),
                 QStringLiteral("the toolbar under the overlay is %1").arg(viewer::describe(seen)));
        source.release();

        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 5"));
        const AccessibilitySnapshot tree = app().tree();
        QCOMPARE(viewer::title(tree), QStringLiteral("five.pdf"));
        QVERIFY(!viewer::isShown(tree, viewer::kDropOverlay));
        QCOMPARE(app().pageFieldText(), QStringLiteral("1"));
        QCOMPARE(source.outcome(), QStringLiteral("copy"));
    }

    void dropThatOpensNothing_data()
    {
        QTest::addColumn<bool>("droppedOnTheViewer");
        QTest::newRow("a text file dropped") << true;
        QTest::newRow("a drag that leaves again") << false;
    }

    void dropThatOpensNothing()
    {
        QFETCH(bool, droppedOnTheViewer);
        QVERIFY2(launch(SystemLook::Light), qPrintable(failure()));
        E2E_WAIT_TREE(viewer::isShown(tree, viewer::kEmptyState));
        DragSource source;
        const QStringList files = droppedOnTheViewer ? QStringList{_textFile} : QStringList{_twelvePages};
        QVERIFY2(source.start(files, kSourceCorner), qPrintable(source.failure()));

        hoverAndSeeTheOverlay(source, SystemLook::Light);
        if (!droppedOnTheViewer) {
            source.moveTo(source.windowRect().center());
            E2E_WAIT_TREE(!viewer::isShown(tree, viewer::kDropOverlay));
        }
        source.release();
        // The drag's outcome comes once the viewer has handled the drop (or the source's own
        // window refused it); the page drops its overlay in the rebuild that would show a file the
        // drop opened.
        QCOMPARE(source.outcome(), droppedOnTheViewer ? QStringLiteral("copy") : QStringLiteral("ignore"));
        E2E_WAIT_TREE(!viewer::isShown(tree, viewer::kDropOverlay));
        const AccessibilitySnapshot tree = app().tree();
        QVERIFY(viewer::isShown(tree, viewer::kEmptyState));
        QCOMPARE(viewer::title(tree), QStringLiteral("Orvalis Viewer"));
    }
};

ORVALIS_E2E_MAIN(DragAndDropTest)
#include "tst_x11_drag_and_drop.moc"
