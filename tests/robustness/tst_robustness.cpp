/*
 * Drives the whole application through its controller with damaged, odd or vanishing files and
 * with overlapping requests, then compares what the controller reports with what the view shows.
 * One ten-page PDF is made before the first test and serves as the source that tests open, copy or
 * link to, while each test and each table row gets a fresh window. Tests typically load through
 * openAndSettle() and, where the document should also be used, go on to exercise(). A failed
 * QVERIFY inside a helper returns from that helper only, so the tests that call exercise() look at
 * QTest::currentTestFailed() before they go on.
 */
#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "engine/client/pdf_engine.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "platform/appearance.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <unistd.h>

// Every odd file and path a user can pick or drop, and hurried use: nothing may crash or
// hang the program, and the controller's state must agree with what the view shows.
class TestRobustness : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oddFiles_data();
    void oddFiles();
    void oddPaths_data();
    void oddPaths();
    void fileDeletedWhileOpen();
    void fileRewrittenWhileOpen();
    void manyFilesInQuickSuccession();
    void closingWhileLoadingOrMoving();
    void enginesLetGoOfEveryDocumentAfterClosing();

private:
    // Null while no document is shown, so a test can use it to tell whether closing took effect.
    // Fetch it again after each load or close instead of keeping the pointer.
    PdfDocumentView* view() const;
    // Loads `path` and waits until the view has settled: open and laid out, or failed.
    void openAndSettle(const QString& path, PdfDocumentView::State* settled = nullptr);
    void exercise();
    QString writeBytes(const QString& name, const QByteArray& bytes);

    // Lives through all tests, so files written by one test or row are still there for the next:
    // file names must differ, or the old file must be removed first.
    std::unique_ptr<PdfFixtures> fixtures;
    // The common source file. Tests that delete, rewrite or damage a file work on a copy, because
    // later tests and rows still read this one.
    QString tenPages;
    std::unique_ptr<ApplicationFixture> fixture;
};

void TestRobustness::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    tenPages = fixtures->uniform("ten.pdf", 10);
    QVERIFY(!tenPages.isEmpty());
}

// Qt Test runs this before each test function and again before each row of a table, so no row
// inherits an open document, a zoom or a page from the one before.
void TestRobustness::init()
{
    fixture = std::make_unique<ApplicationFixture>();
    fixture->app().window()->resize(1100, 800);
    fixture->app().show();
    // Waits until the window is really on screen, so that the tests work with a view that can lay
    // out and paint.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->app().window()));
}

void TestRobustness::cleanup()
{
    fixture.reset();
}

PdfDocumentView* TestRobustness::view() const
{
    DocumentRegion* region = fixture->app().page()->documentRegion();
    return region ? region->view() : nullptr;
}

// Gives an empty path when the file cannot be opened for writing, which oddFiles() catches with
// its check on the path before loading.
QString TestRobustness::writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = fixtures->path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The bytes may still be in QFile's buffer here; the destructor of `file` flushes and closes
    // it on return, before the caller hands the path to the application.
    file.write(bytes);
    return path;
}

void TestRobustness::openAndSettle(const QString& path, PdfDocumentView::State* settled)
{
    fixture->controller.loadPdf(path);
    // One pass of the event loop must be enough for the view to appear; only its loading may take
    // longer.
    QCoreApplication::processEvents();
    QVERIFY(view());
    // Failed is an end state by itself, but Open is not enough: the handle must also report the
    // view ready, or the moves that follow could come before the layout.
    QTRY_VERIFY_WITH_TIMEOUT(
        view()->state() == PdfDocumentView::State::Failed
            || (view()->state() == PdfDocumentView::State::Open && fixture->controller.viewHandle().viewReady()),
        30000);
    if (view()->state() == PdfDocumentView::State::Open)
        QTRY_COMPARE_WITH_TIMEOUT(fixture->controller.pageCount(), qint64(view()->pageCount()), 10000);
    else
        QCOMPARE(fixture->controller.pageCount(), 0);
    // The path stays set after a failed load too, so the controller still names the file whose
    // failure is shown.
    QCOMPARE(*fixture->controller.filePath(), path);
    if (settled)
        *settled = view()->state();
}

// Zooms, scrolls and jumps through whatever is open, as a hurried reader would.
void TestRobustness::exercise()
{
    // Also runs on a view that failed to open, where the page count is 0 and the jump below asks
    // for page 0: such calls must do no harm either.
    QWidget* target = view();
    fixture->controller.zoomIn();
    fixture->controller.zoomIn();
    fixture->controller.goToPage(fixture->controller.pageCount());
    for (int i = 0; i < 5; ++i) {
        // The turns alternate: -900 for i = 0, 2 and 4, and 600 for i = 1 and 3. The sum is -1500,
        // so the scrolling changes direction four times and still ends up further down.
        QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, i % 2 ? 600 : -900), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers at once and does not take ownership, which is why the event can
        // live on the stack.
        QCoreApplication::sendEvent(target, &wheel);
    }
    fixture->controller.resetZoom();
    fixture->controller.zoomOut();
    // The moves run their course, and then the controller says what the view shows.
    PdfDocumentView* shown = view();
    QVERIFY(shown);
    // The zoom and page can only be compared once no move is running, since until then the view
    // may be on its way to the values the controller asked for.
    QTRY_VERIFY_WITH_TIMEOUT(!shown->navigator().isMoveRunning(), 10000);
    // A failed document has no zoom or page to compare, so reaching this point without a crash is
    // the whole test for it.
    if (!fixture->controller.viewHandle().viewReady())
        return;
    QVERIFY2(qAbs(shown->navigator().zoom() - fixture->controller.zoomLevel()) < 1e-9,
             qPrintable(QStringLiteral("the view at %1, the controller at %2")
                            .arg(shown->navigator().zoom())
                            .arg(fixture->controller.zoomLevel())));
    // There may be no current page, as with a document of zero pages, and then nothing is
    // compared.
    if (const std::optional<int> page = shown->navigator().currentPage())
        QTRY_COMPARE(fixture->controller.currentPage(), qint64(*page));
}

void TestRobustness::oddFiles_data()
{
    // Each "kind" selects a branch in oddFiles(). A row whose kind has no branch leaves the path
    // empty and fails there, so add both together.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");

    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("truncated") << "truncated" << false;
    QTest::newRow("random bytes") << "random" << false;
    QTest::newRow("text file") << "text" << false;
    QTest::newRow("pdf header only") << "header" << false;
    QTest::newRow("zero pages") << "zero-pages" << true;
    QTest::newRow("huge page") << "huge-page" << true;
    QTest::newRow("ten thousand pages") << "many-pages" << true;
    QTest::newRow("password") << "password" << false;
    QTest::newRow("copy restricted") << "restricted" << true;
    QTest::newRow("damaged cross-reference table") << "bad-xref" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("device") << "device" << false;
}

void TestRobustness::oddFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);

    QString path;
    // These three kinds are made with the external qpdf program; without it their rows are
    // skipped, not failed.
    const bool qpdfNeeded = kind == "zero-pages" || kind == "password" || kind == "restricted";
    if (qpdfNeeded && !PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is not installed");
    QFile source(tenPages);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray valid = source.readAll();

    if (kind == "empty") {
        path = writeBytes("empty.pdf", {});
    } else if (kind == "truncated") {
        // Keeps the first third, so the header survives but the end of the file, where a PDF keeps
        // its cross-reference offset, is lost.
        path = writeBytes("truncated.pdf", valid.left(valid.size() / 3));
    } else if (kind == "random") {
        QByteArray bytes(64 * 1024, 0);
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char& byte : bytes)
            byte = static_cast<char>(generator.bounded(256));
        path = writeBytes("random.pdf", bytes);
    } else if (kind == "text") {
        path = fixtures->textFile("text.pdf");
    } else if (kind == "header") {
        path = writeBytes("header.pdf", "%PDF-1.7\n");
    } else if (kind == "zero-pages") {
        path = fixtures->path("zero.pdf");
        // execute() waits for the program and returns its exit code; a program that cannot start
        // gives a negative value, which fails the comparison as well.
        QCOMPARE(QProcess::execute("qpdf", {"--empty", path}), 0);
    } else if (kind == "huge-page") {
        path = fixtures->sized("huge.pdf", {QSizeF(14400, 14400)});
    } else if (kind == "many-pages") {
        path = fixtures->blankPages("many.pdf", 10000, QSizeF(200, 300));
    } else if (kind == "password") {
        path = fixtures->withUserPassword(tenPages, "locked.pdf");
    } else if (kind == "restricted") {
        path = fixtures->restricted(tenPages, "restricted.pdf", {"--extract=n", "--print=none"});
    } else if (kind == "bad-xref") {
        QByteArray damaged = valid;
        // Searches from the end because the last "startxref" is the one a reader uses. The word
        // has 9 characters and the line break 1, so the offset's digits start at xref + 10; 999999
        // then points away from the real table.
        const qsizetype xref = damaged.lastIndexOf("startxref");
        QVERIFY(xref > 0);
        damaged.replace(xref + 10, 6, "999999");
        path = writeBytes("bad-xref.pdf", damaged);
    } else if (kind == "folder") {
        path = fixtures->folder("folder.pdf");
    } else if (kind == "fifo") {
        path = fixtures->fifo("pipe.pdf");
        if (path.isEmpty())
            QSKIP("named pipes are not available here");
    } else if (kind == "missing") {
        path = fixtures->missing("missing.pdf");
    } else if (kind == "device") {
        path = fixtures->path("null.pdf");
        // The link gives the device a .pdf name inside the fixture folder, so it is loaded by path
        // like the other rows.
        if (!QFile::link("/dev/null", path))
            QSKIP("cannot link a device here");
    }
    QVERIFY(!path.isEmpty());

    PdfDocumentView::State settled;
    openAndSettle(path, &settled);
    QCOMPARE(settled == PdfDocumentView::State::Open, opens);
    exercise();
    if (QTest::currentTestFailed())
        return;
    fixture->controller.closePdf();
    QCoreApplication::processEvents();
    // The view must be gone after one pass of the event loop, for failed documents as much as for
    // open ones.
    QVERIFY(!view());
}

void TestRobustness::oddPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "  a file with   spaces .pdf";
    QTest::newRow("quotes") << "it's \"quoted\" `back`.pdf";
    QTest::newRow("shell characters") << "$(touch x); rm -rf ~ & | ; > <.pdf";
    QTest::newRow("non-ASCII") << "Relatório Ação 日本語 🖐️.PDF";
    // 240 letters and ".pdf" make 244 characters, just under the 255 bytes that common file
    // systems allow for one name.
    QTest::newRow("very long") << QString(240, QLatin1Char('l')) + ".pdf";
    QTest::newRow("newline") << "two\nlines.pdf";
    QTest::newRow("symbolic link") << "link.pdf";
    QTest::newRow("dangling link") << "dangling.pdf";
    QTest::newRow("link loop") << "loop.pdf";
}

void TestRobustness::oddPaths()
{
    QFETCH(QString, name);
    const QString path = fixtures->path(name);
    bool opens = true;
    if (name == "link.pdf") {
        QVERIFY(QFile::link(tenPages, path));
    } else if (name == "dangling.pdf") {
        QVERIFY(QFile::link(fixtures->path("nowhere.pdf"), path));
        opens = false;
    } else if (name == "loop.pdf") {
        // The link points at itself, so following it never reaches a file and the load has to end
        // in failure.
        QVERIFY(QFile::link(path, path));
        opens = false;
    } else {
        // QFile::copy() refuses to overwrite, so a leftover file of the same name has to go first.
        QFile::remove(path);
        QVERIFY2(QFile::copy(tenPages, path), qPrintable(path));
    }
    PdfDocumentView::State settled;
    openAndSettle(path, &settled);
    QCOMPARE(settled == PdfDocumentView::State::Open, opens);
    if (opens)
        QCOMPARE(fixture->controller.pageCount(), 10);
}

void TestRobustness::fileDeletedWhileOpen()
{
    const QString path = fixtures->path("deleted.pdf");
    QVERIFY(QFile::copy(tenPages, path));
    openAndSettle(path);
    // The file goes only after the view has settled, so the moves in exercise() run on a document
    // whose path no longer exists.
    QVERIFY(QFile::remove(path));
    exercise();
    if (QTest::currentTestFailed())
        return;
    // The document stays shown, in every page that had been read.
    QVERIFY(view());
    QCOMPARE(view()->state(), PdfDocumentView::State::Open);
    QCOMPARE(fixture->controller.pageCount(), 10);
    QVERIFY(fixture->controller.viewHandle().viewReady());
}

void TestRobustness::fileRewrittenWhileOpen()
{
    const QString path = fixtures->path("rewritten.pdf");
    QVERIFY(QFile::copy(tenPages, path));
    openAndSettle(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(5000, 'x'));
    // Closing flushes the 5000 bytes, so the new content is complete on disk before the moves
    // start.
    file.close();
    exercise();
    if (QTest::currentTestFailed())
        return;
    // Once the rewrite has settled, the file as it is now does not open: the failure display.
    QTRY_VERIFY_WITH_TIMEOUT(view() && view()->state() == PdfDocumentView::State::Failed, 10000);
    QCOMPARE(*fixture->controller.filePath(), path);
}

void TestRobustness::manyFilesInQuickSuccession()
{
    QStringList paths;
    // File i has i + 1 pages and is 300 + 10 * i wide: the first has 1 page, the last 12. The page
    // count alone therefore shows which file won. All are written before the first load, so that
    // the loads follow closely.
    for (int i = 0; i < 12; ++i)
        paths << fixtures->uniform(QString("quick-%1.pdf").arg(i), i + 1, QSizeF(300 + 10 * i, 400));
    for (const QString& path : paths) {
        fixture->controller.loadPdf(path);
        // Lets the page react to each request without waiting for the engine, so the next load
        // overtakes the one before.
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(fixture->controller.viewHandle().viewReady(), 10000);
    QTRY_COMPARE(fixture->controller.pageCount(), 12);
    QCOMPARE(*fixture->controller.filePath(), paths.last());
    QCOMPARE(view()->path(), paths.last());
}

void TestRobustness::closingWhileLoadingOrMoving()
{
    fixture->controller.loadPdf(tenPages);
    QCoreApplication::processEvents();
    fixture->controller.closePdf();  // while the engine is still opening it
    QCoreApplication::processEvents();
    QVERIFY(!view());

    openAndSettle(tenPages);
    fixture->controller.goToPage(8);
    fixture->controller.zoomIn();
    fixture->controller.closePdf();  // while both moves run
    QCoreApplication::processEvents();
    QVERIFY(!view());
    QVERIFY(!fixture->controller.viewHandle().viewReady());
    QCOMPARE(fixture->controller.pageCount(), 0);
    // Nothing the view had under way reaches the controller once the engine has let go of its
    // document.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
    // Another pass delivers whatever was queued meanwhile, so the checks that follow would notice
    // a late answer that brought the view, page count or path back.
    QCoreApplication::processEvents();
    QVERIFY(!view());
    QVERIFY(!fixture->controller.viewHandle().viewReady());
    QCOMPARE(fixture->controller.pageCount(), 0);
    QVERIFY(!fixture->controller.filePath());
}

void TestRobustness::enginesLetGoOfEveryDocumentAfterClosing()
{
    // Three rounds make a document that is not released add up in the engine's count, and show
    // that closing works repeatedly within one window.
    for (int round = 0; round < 3; ++round) {
        openAndSettle(tenPages);
        exercise();
        if (QTest::currentTestFailed())
            return;
        fixture->controller.closePdf();
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
