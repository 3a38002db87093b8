/*
 * Runs the application through `ApplicationFixture` and checks that the page's widgets, shortcuts,
 * drops and focus agree with the state controller. Each test changes state through the controller,
 * a key press or a drag event, then processes events, because the page rebuilds its children from
 * the event loop and not inside the call. Only after that do the assertions read the page's
 * children. `openReadyDocument` attaches a fake view that records zoom calls, and `snapshot`
 * gathers those counts with the controller's flags so that a test can compare before and after. A
 * fresh fixture and a reset view for every data row keep the tests independent.
 */
#include "app/orvalis_viewer_app.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"
#include "platform/appearance.h"
#include "platform/native_path.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_viewer_page_test_seam.h"
#include "support/test_engine.h"
#include "theme/theme_controller.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QtTest/qtestkeyboard.h>
#include <memory>

namespace {
// What a key press may change. `snapshot` fills it by position, so the order of the members
// matters: two counters swapped here would still compile. The counters run on from whatever
// happened earlier, so only the difference between two snapshots tells anything.
struct Snapshot {
    int dialogRequests;
    bool documentOpen;
    int stepsIn;
    int stepsOut;
    // Taken from the number of zooms applied to the fake view, so any applied zoom counts, not
    // just a reset.
    int resets;
    bool hand;
    bool sidebar;
};

// The drop overlay is built at the first drag.
bool overlayShown(const PdfViewerPage* page)
{
    // The null check has to come first, since before the first drag there may be no overlay to
    // ask.
    return page->dropOverlay() && page->dropOverlay()->isVisible();
}
}  // namespace

// Each private slot is a test, except `init` and `cleanup`, which Qt Test runs around every test
// and every data row. A slot ending in `_data` supplies the rows for the slot of the same name
// without that ending.
class TestPdfViewerPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithToolbarDividerAndEmptyState();
    void documentBodyFollowsTheSidebarFlag();
    void shortcuts_data();
    void shortcuts();
    void heldShortcutRepeats();
    void focusReturnsWhenTheFocusedChildGoes_data();
    void focusReturnsWhenTheFocusedChildGoes();
    void notificationsAreCoalescedIntoOneRebuild();
    void drops_data();
    void drops();
    void aDroppedNameThatIsNotUtf8Opens();
    void dragEnterAndLeaveToggleTheOverlay();
    void noChildTakesADrag_data();
    void noChildTakesADrag();
    void appearanceSwitchKeepsEveryStateField();
    void websiteAndExit();
    void destroyedPageStopsListening();

private:
    Snapshot snapshot() const;
    void openReadyDocument(const QString& path = "/docs/a.pdf");
    void sendDrop(const QList<QUrl>& urls, bool leaveFirst);

    // Rebuilt by `init` and destroyed by `cleanup`, so it is null between tests.
    std::unique_ptr<ApplicationFixture> fixture;
    // A plain member whose address is handed to the controller's view handle, so it has to outlive
    // the fixture of each test. `cleanup` destroys the fixture while this is still alive.
    FakeDocumentView view;
};

void TestPdfViewerPage::init()
{
    fixture = std::make_unique<ApplicationFixture>();
    // Assigning a new value clears the recorded calls but keeps the address, so `&view` is the
    // same pointer in every test.
    view = FakeDocumentView();
    fixture->app().show();
    // Key clicks and focus checks need an active window. If it does not become active, the failure
    // here makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowActive(fixture->app().window()));
}

void TestPdfViewerPage::cleanup()
{
    fixture.reset();
}

Snapshot TestPdfViewerPage::snapshot() const
{
    // Must follow the member order of `Snapshot`. Nothing here processes events, so it shows the
    // state as it is right after a key press.
    return {fixture->repository.requests(),
            fixture->controller.filePath().has_value(),
            view.stepsIn,
            view.stepsOut,
            int(view.appliedZooms.size()),
            fixture->controller.isHandToolActive(),
            fixture->controller.isSidebarVisible()};
}

// Puts the controller in the state of a loaded document without waiting for a file to be read: the
// fake view is attached and the count of 5 pages reported by hand. Tests that need a real load or
// a real failure call `loadPdf` themselves.
void TestPdfViewerPage::openReadyDocument(const QString& path)
{
    fixture->controller.loadPdf(path);
    fixture->controller.viewHandle().attach(&view);
    fixture->controller.updatePageCount(5);
    // Lets the queued rebuild run. Without it `documentRegion()` and `sidebar()` would still show
    // the state from before the load.
    QCoreApplication::processEvents();
}

void TestPdfViewerPage::startsWithToolbarDividerAndEmptyState()
{
    PdfViewerPage* page = fixture->app().page();
    QCOMPARE(fixture->app().window()->windowTitle(), QString("Orvalis Viewer"));
    QVERIFY(page->toolbar()->isVisible());
    QCOMPARE(page->toolbar()->height(), 52);
    QVERIFY(page->emptyState() && page->emptyState()->isVisible());
    QVERIFY(!page->sidebar());
    QVERIFY(!page->documentRegion());
    QVERIFY(!overlayShown(page));
    // The divider line sits right below the toolbar in the theme's divider colour.
    const QImage image = page->grab().toImage();
    // The toolbar takes rows 0 to 51, so row 52 is the first one below it. Widget coordinates
    // serve as image pixels here, which holds at a device pixel ratio of 1.
    QCOMPARE(image.pixelColor(page->width() / 2, 52).rgb(), fixture->app().theme().current().dividerColor().rgb());

    // Cmd+B flips the flag although no sidebar is shown.
    QTest::keyClick(fixture->app().window(), Qt::Key_B, Qt::ControlModifier);
    // Read before events are processed: the key handler changes the flag at once, and the page
    // follows later. One press gives false, so the flag starts out true even in the empty state.
    QVERIFY(!fixture->controller.isSidebarVisible());
    QCoreApplication::processEvents();
    QVERIFY(!page->sidebar());
}

// Takes one page through three bodies: document with sidebar, document alone, and empty state.
// Each change needs its own round of events before the children are read.
void TestPdfViewerPage::documentBodyFollowsTheSidebarFlag()
{
    PdfViewerPage* page = fixture->app().page();
    openReadyDocument();
    QVERIFY(!page->emptyState());
    QVERIFY(page->sidebar() && page->sidebar()->isVisible());
    QCOMPARE(page->sidebar()->width(), 220);
    QVERIFY(page->documentRegion()->isVisible());
    // Sidebar and document region share the width with no gap: in a page 1000 wide, the region
    // would get 1000 - 220 = 780.
    QCOMPARE(page->documentRegion()->width(), page->width() - 220);

    fixture->controller.toggleSidebar();
    QCoreApplication::processEvents();
    QVERIFY(!page->sidebar());
    QCOMPARE(page->documentRegion()->width(), page->width());
    // 52 rows of toolbar and 1 of divider put the region at y = 53. At x = 0 it has taken over the
    // sidebar's place.
    QCOMPARE(page->documentRegion()->mapTo(page, QPoint(0, 0)), QPoint(0, 53));

    fixture->controller.closePdf();
    QCoreApplication::processEvents();
    QVERIFY(!page->documentRegion());
    QVERIFY(page->emptyState()->isVisible());
}

// `effect` names the one thing a row may change, and an empty string says that nothing may change.
// The rows with an extra or missing modifier check that a shortcut matches its exact combination.
void TestPdfViewerPage::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    // On macOS Qt reports the Cmd key as `ControlModifier` and the Control key as `MetaModifier`,
    // which is why the Control rows below use Meta.
    const int cmd = Qt::ControlModifier;
    QTest::newRow("Cmd+O") << int(Qt::Key_O) << cmd << "dialog";
    QTest::newRow("Cmd+W") << int(Qt::Key_W) << cmd << "close";
    QTest::newRow("Cmd+=") << int(Qt::Key_Equal) << cmd << "zoomIn";
    QTest::newRow("Cmd+-") << int(Qt::Key_Minus) << cmd << "zoomOut";
    QTest::newRow("Cmd+0") << int(Qt::Key_0) << cmd << "reset";
    QTest::newRow("H") << int(Qt::Key_H) << 0 << "hand";
    QTest::newRow("Cmd+B") << int(Qt::Key_B) << cmd << "sidebar";
    QTest::newRow("Cmd+Shift+=") << int(Qt::Key_Equal) << int(cmd | Qt::ShiftModifier) << "";
    QTest::newRow("Cmd+Shift+plus") << int(Qt::Key_Plus) << int(cmd | Qt::ShiftModifier) << "";
    QTest::newRow("Cmd+Option+=") << int(Qt::Key_Equal) << int(cmd | Qt::AltModifier) << "";
    QTest::newRow("Control+= (not Cmd)") << int(Qt::Key_Equal) << int(Qt::MetaModifier) << "";
    QTest::newRow("Cmd+Control+O") << int(Qt::Key_O) << int(cmd | Qt::MetaModifier) << "";
    QTest::newRow("Shift+H") << int(Qt::Key_H) << int(Qt::ShiftModifier) << "";
    QTest::newRow("Cmd+H") << int(Qt::Key_H) << cmd << "";
    QTest::newRow("O alone") << int(Qt::Key_O) << 0 << "";
    QTest::newRow("Cmd+Q is not bound") << int(Qt::Key_Q) << cmd << "";
}

// Checks every field of the snapshot in every row, so a key that does its own job and also
// something else fails too.
void TestPdfViewerPage::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);

    openReadyDocument();
    const Snapshot before = snapshot();
    QTest::keyClick(fixture->app().window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const Snapshot after = snapshot();

    QCOMPARE(after.dialogRequests - before.dialogRequests, effect == "dialog" ? 1 : 0);
    // Compared directly and not as a difference, since `openReadyDocument` has opened a document
    // in every row.
    QCOMPARE(after.documentOpen, effect != "close");
    QCOMPARE(after.stepsIn - before.stepsIn, effect == "zoomIn" ? 1 : 0);
    QCOMPARE(after.stepsOut - before.stepsOut, effect == "zoomOut" ? 1 : 0);
    QCOMPARE(after.resets - before.resets, effect == "reset" ? 1 : 0);
    // The two flags are compared with their earlier value, so the test does not depend on how they
    // start.
    QCOMPARE(after.hand != before.hand, effect == "hand");
    QCOMPARE(after.sidebar != before.sidebar, effect == "sidebar");
    // The dialog row leaves a file request waiting. Answering it with no path ends it before the
    // fixture is destroyed.
    if (fixture->repository.hasPending())
        fixture->repository.answer(std::nullopt);
}

void TestPdfViewerPage::heldShortcutRepeats()
{
    openReadyDocument();
    QWindow* window = fixture->app().window()->windowHandle();
    // The last argument marks an auto-repeat, which `QTest::keyClick` cannot express. One real
    // press and three repeats must give 1 + 3 = 4 zoom steps, and the release adds none.
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, "=", false);
    for (int i = 0; i < 3; ++i)
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, "=", true);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Equal, Qt::ControlModifier, "=", false);
    QCOMPARE(view.stepsIn, 4);
}

void TestPdfViewerPage::focusReturnsWhenTheFocusedChildGoes_data()
{
    QTest::addColumn<QString>("focused");  // "view", "pageField" or "failureText"
    QTest::addColumn<QString>("change");   // "close" or "open"

    QTest::newRow("view, document closed") << "view"
                                           << "close";
    QTest::newRow("page field, document closed") << "pageField"
                                                 << "close";
    QTest::newRow("failure text, document closed") << "failureText"
                                                   << "close";
    QTest::newRow("failure text, another document opened") << "failureText"
                                                           << "open";
}

// Gives the focus to a child, makes the change named by the row, and expects the page itself to
// hold the focus afterwards. The shortcuts are then tried as well, since they are what a lost
// focus would break.
void TestPdfViewerPage::focusReturnsWhenTheFocusedChildGoes()
{
    QFETCH(QString, focused);
    QFETCH(QString, change);

    PdfViewerPage* page = fixture->app().page();
    QWidget* child = nullptr;
    if (focused == "failureText") {
        // A missing file makes the real view show its failure display. The open is answered later,
        // hence the waiting check below.
        fixture->controller.loadPdf(QDir::temp().filePath("orvalis-no-such-file.pdf"));
        QCoreApplication::processEvents();
        QTRY_VERIFY(page->documentRegion()->view()->failureWidget());
        child = page->documentRegion()->view()->failureWidget()->findChild<QTextBrowser*>();
    } else {
        openReadyDocument();
        // The casts give both branches the type `QWidget*`, which the conditional operator needs
        // for two unrelated pointer types.
        child = focused == "view" ? static_cast<QWidget*>(page->documentRegion()->view())
                                  : static_cast<QWidget*>(page->toolbar()->pageField());
    }
    QVERIFY(child);
    child->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), child);

    if (change == "close")
        fixture->controller.closePdf();
    else
        fixture->controller.loadPdf("/docs/other.pdf");
    QCoreApplication::processEvents();
    // A second round, in case handling the first one queued more work, such as moving the focus.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), page);

    // Without a click, the shortcuts answer again.
    const Snapshot before = snapshot();
    QTest::keyClick(fixture->app().window(), Qt::Key_B, Qt::ControlModifier);
    // H has no modifier, so a text field that still held the focus could take it as typed text.
    QTest::keyClick(fixture->app().window(), Qt::Key_H);
    QTest::keyClick(fixture->app().window(), Qt::Key_O, Qt::ControlModifier);
    const Snapshot after = snapshot();
    QVERIFY(after.sidebar != before.sidebar);
    QVERIFY(after.hand != before.hand);
    QCOMPARE(after.dialogRequests, before.dialogRequests + 1);
    fixture->repository.answer(std::nullopt);
}

void TestPdfViewerPage::notificationsAreCoalescedIntoOneRebuild()
{
    // Clears any rebuild still waiting from start-up, which would otherwise be counted below.
    QCoreApplication::processEvents();
    const int before = fixture->app().page()->rebuildCount();
    fixture->controller.toggleHandTool();
    fixture->controller.toggleSidebar();
    fixture->controller.loadPdf("/docs/b.pdf");
    fixture->controller.setDragging(true);
    // Four changes and no rebuild yet: a notification only schedules one. The single rebuild that
    // follows must show the latest state, including the overlay from the last call.
    QCOMPARE(fixture->app().page()->rebuildCount(), before);
    QCoreApplication::processEvents();
    QCOMPARE(fixture->app().page()->rebuildCount(), before + 1);
    QVERIFY(overlayShown(fixture->app().page()));
}

// Sends the drag events straight to the page, without the window system. An empty list stands for
// a drag that carries text and no files. The `QVERIFY` checks leave only this helper when they
// fail: the test is marked as failed, but its caller carries on.
void TestPdfViewerPage::sendDrop(const QList<QUrl>& urls, bool leaveFirst)
{
    PdfViewerPage* page = fixture->app().page();
    QMimeData mime;
    if (urls.isEmpty())
        mime.setText("just some text");
    else
        mime.setUrls(urls);
    const QPoint at(page->width() / 2, page->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    // Even a drag without files sets the flag; whether anything opens is decided at the drop.
    QVERIFY(fixture->controller.isDragging());
    QCoreApplication::processEvents();
    QVERIFY(overlayShown(page));
    if (leaveFirst) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(page, &leave);
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    QCoreApplication::processEvents();
}

void TestPdfViewerPage::drops_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<QString>("expectedFile");  // "" = the previous document stays

    // Decodes the literals as UTF-8, which the accented name in the first row needs.
    const auto file = [](const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
    // The ending in capitals must be accepted like a small one.
    QTest::newRow("a pdf") << QList<QUrl>{file("/tmp/Relatório Anual.PDF")} << false << "/tmp/Relatório Anual.PDF";
    QTest::newRow("a text file") << QList<QUrl>{file("/tmp/notes.txt")} << false << "";
    QTest::newRow("two pdfs, first wins")
        << QList<QUrl>{file("/tmp/one.pdf"), file("/tmp/two.pdf")} << false << "/tmp/one.pdf";
    // Only the first entry counts: the PDF in second place is not picked up, so nothing opens.
    QTest::newRow("text file first") << QList<QUrl>{file("/tmp/n.txt"), file("/tmp/two.pdf")} << false << "";
    QTest::newRow("no files") << QList<QUrl>{} << false << "";
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/a.pdf")} << false << "";
    // `fromLocalFile` takes the name literally, so `#` must not start a fragment and `%20` must
    // not turn into a space on the way to the controller.
    QTest::newRow("odd characters") << QList<QUrl>{file("/tmp/a \"quoted\"\n name #1 %20.pdf")} << false
                                    << "/tmp/a \"quoted\"\n name #1 %20.pdf";
}

void TestPdfViewerPage::drops()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, leaveFirst);
    QFETCH(QString, expectedFile);

    // With a document already open, a refused drop can be told from an accepted one: the path
    // stays as it was.
    fixture->controller.loadPdf("/docs/previous.pdf");
    sendDrop(urls, leaveFirst);
    QVERIFY(!fixture->controller.isDragging());
    QVERIFY(!overlayShown(fixture->app().page()));
    QCOMPARE(*fixture->controller.filePath(), expectedFile.isEmpty() ? QString("/docs/previous.pdf") : expectedFile);
}

// The drop's own bytes name the file (the toolkit's URLs read them with replacement
// characters); the view opens it and the toolbar shows the name readably.
void TestPdfViewerPage::aDroppedNameThatIsNotUtf8Opens()
{
    PdfFixtures files;
    // The bytes FF and FE never occur in valid UTF-8. An empty result means that the rename
    // failed, for instance on a file system that refuses such names.
    const QString path = renameToBytes(files.uniform(QStringLiteral("three.pdf"), 3), "bad\xff\xfe.pdf");
    QVERIFY(!path.isEmpty());
    const QByteArray folder = QUrl::fromLocalFile(files.path(QString())).toEncoded();

    PdfViewerPage* page = fixture->app().page();
    QMimeData mime;
    // The list is written as raw bytes, one percent-encoded entry ended by CR LF, so the two odd
    // bytes reach the page as %FF%FE. Passing a `QUrl` through `setUrls` would not guarantee that.
    mime.setData(QStringLiteral("text/uri-list"), folder + "/bad%FF%FE.pdf\r\n");
    const QPoint at(page->width() / 2, page->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);

    QVERIFY(fixture->controller.filePath());
    // Compares the bytes on disk, since names that look the same once decoded can stand for
    // different bytes.
    QCOMPARE(nativeBytesOfPath(*fixture->controller.filePath()), nativeBytesOfPath(path));
    // Here the real engine reads the file, so the count of 3 arrives later and shows that the path
    // could be opened.
    QTRY_COMPARE_WITH_TIMEOUT(fixture->controller.pageCount(), 3, 30000);
    // EF BF BD is the replacement character U+FFFD in UTF-8; the title shows one for each of the
    // two undecodable bytes.
    QCOMPARE(page->toolbar()->titleArea()->title(), QString::fromUtf8("bad\xef\xbf\xbd\xef\xbf\xbd.pdf"));
    fixture->controller.closePdf();
    QVERIFY(!renameToBytes(path, "three.pdf").isEmpty());
}

void TestPdfViewerPage::dragEnterAndLeaveToggleTheOverlay()
{
    PdfViewerPage* page = fixture->app().page();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/x.bin")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    // Qt sends no further drag events or drop to a widget that ignores the enter event. Even a
    // `.bin` file is accepted at this stage.
    QVERIFY(enter.isAccepted());
    QCoreApplication::processEvents();
    QVERIFY(overlayShown(page));
    QCOMPARE(page->dropOverlay()->geometry(), page->rect());  // over the toolbar too

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(page, &leave);
    QCoreApplication::processEvents();
    QVERIFY(!overlayShown(page));
    QVERIFY(!fixture->controller.filePath());
}

void TestPdfViewerPage::noChildTakesADrag_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("empty state") << "empty";
    QTest::newRow("document with the sidebar") << "document";
    QTest::newRow("file that fails") << "fail";
}

void TestPdfViewerPage::noChildTakesADrag()
{
    QFETCH(QString, body);
    PdfViewerPage* page = fixture->app().page();
    if (body == "document")
        openReadyDocument();
    if (body == "fail") {
        fixture->controller.loadPdf(QDir::temp().filePath("orvalis-no-such-file.pdf"));
        QCoreApplication::processEvents();
        QTRY_VERIFY(page->documentRegion()->view()->failureWidget());
    }
    // Brings up the overlay too, so that it is among the children checked below.
    fixture->controller.setDragging(true);
    QCoreApplication::processEvents();
    QVERIFY(page->acceptDrops());
    // A child that accepted drags would take them from the page: the overlay would go
    // while the file is over that child, and a drop there would not open the file.
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    // Keeps the loop from passing on a nearly empty list. `findChildren` searches the whole tree,
    // not just direct children.
    QVERIFY(children.size() > 10);
    for (QWidget* child : children)
        QVERIFY2(!child->acceptDrops(), child->metaObject()->className());
}

// Moves the page, zoom, hand tool and sidebar away from their starting values before the switch,
// so a state rebuilt from defaults would be noticed.
void TestPdfViewerPage::appearanceSwitchKeepsEveryStateField()
{
    openReadyDocument("/docs/kept.pdf");
    fixture->controller.goToPage(3);
    fixture->controller.zoomIn();
    fixture->controller.toggleHandTool();
    fixture->controller.toggleSidebar();
    QCoreApplication::processEvents();
    PdfViewerPage* page = fixture->app().page();
    DocumentRegion* region = page->documentRegion();
    const QRgb lightToolbar = page->grab().toImage().pixel(5, 20);
    QVERIFY(qGray(lightToolbar) > 128);

    fixture->appearance.setDark(true);
    QVERIFY(fixture->app().theme().isDark());
    // Makes sure that there is a transition to wait for; otherwise the next check would pass at
    // once and prove nothing.
    QVERIFY(fixture->app().theme().isTransitionRunning());
    QTRY_VERIFY(!fixture->app().theme().isTransitionRunning());
    QCoreApplication::processEvents();

    QCOMPARE(*fixture->controller.filePath(), QString("/docs/kept.pdf"));
    QCOMPARE(fixture->controller.currentPage(), 3);
    QCOMPARE(fixture->controller.pageCount(), 5);
    QCOMPARE(fixture->controller.zoomLevel(), view.zoomAfterStepIn);
    // Both flags were toggled once above and started as true, so false is the value to keep.
    QVERIFY(!fixture->controller.isHandToolActive());
    QVERIFY(!fixture->controller.isSidebarVisible());
    QCOMPARE(page->documentRegion(), region);  // the same view, not a new one
    QCOMPARE(fixture->app().theme().current().pageBackground.rgb(), QColor(0xFF1E1E1E).rgb());
    // The toolbar is painted anew in the dark theme.
    QVERIFY(qGray(page->grab().toImage().pixel(5, 20)) < 128);
}

void TestPdfViewerPage::websiteAndExit()
{
    FakeUrlOpener& opener = fixture->platform.urlOpener;
    // The launch is asynchronous, and the waiting check runs the event loop until its future
    // finishes.
    QFuture<void> launched = PdfViewerPageTestSeam::launchWebsite(*fixture->app().page());
    QTRY_VERIFY(launched.isFinished());
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened.first().scheme(), QString("https"));

    // The request ends at the fake quitter, so the test process keeps running.
    PdfViewerPageTestSeam::exitApp(*fixture->app().page());
    QCOMPARE(fixture->platform.quitter.quits, 1);
}

void TestPdfViewerPage::destroyedPageStopsListening()
{
    // Destroys the page while the controller lives on in the fixture. The changes below would
    // reach a dead page if it were still subscribed, either at once or when events are processed.
    fixture->closeApp();
    fixture->controller.toggleHandTool();
    fixture->controller.loadPdf("/docs/a.pdf");
    QCoreApplication::processEvents();
    QVERIFY(fixture->controller.filePath());
}

// The `.moc` include after it is needed because the class with `Q_OBJECT` is defined in this
// source file and not in a header.
QTEST_MAIN(TestPdfViewerPage)
#include "tst_pdf_viewer_page.moc"
