/*
 * Exercises a state controller for a PDF viewer through its public commands, with fakes standing
 * in for the file picker and the document view. Each test builds a new controller, drives it, then
 * checks the getters, the calls recorded by the fake view, and the number of changed signals.
 * Commands that act on the view need one attached and laid out, and goToPage also needs a page
 * count reported beforehand. A spy is usually created after the setup steps, so its count covers
 * just the commands under test.
 */
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <QTest>

// Qt Test runs the private slots as test cases in declaration order. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot with the same base name, which then
// runs once per row.
class TestPdfViewerStateController : public QObject {
    Q_OBJECT

private slots:
    void startsWithItsDefaults();
    void loadPdfAcceptsByExtension_data();
    void loadPdfAcceptsByExtension();
    void loadPdfResetsPositionButKeepsRunFlags();
    void loadPdfRaisesTheOpenGenerationEvenForTheSamePath();
    void closePdfKeepsRunFlags();
    void viewCommandsDoNothingWithoutAReadyView();
    void goToPageRespectsTheReportedPageCount_data();
    void goToPageRespectsTheReportedPageCount();
    void zoomCommandsTakeTheStepFactorAtOnce();
    void resetZoomAppliesOneAtTheOrigin();
    void flagCommandsAlwaysNotify();
    void reportsAreTakenWithoutRangeChecks();
    void readyReportCanCarryTheOpeningZoom();
    void pickFileLoadsTheChosenPath();
    void pickFileIgnoresCancelAndFailure();
    void handleDetachOnlyDetachesTheAttachedView();

private:
    // Shared by the tests that never open the picker. The two pickFile tests use a local fake
    // instead, so a pending request or an answer cannot carry over into another test.
    FakeRepository repository;
};

void TestPdfViewerStateController::startsWithItsDefaults()
{
    PdfViewerStateController controller(repository);
    QVERIFY(!controller.filePath());
    QVERIFY(!controller.fileName());
    QVERIFY(!controller.isDragging());
    QVERIFY(controller.isSidebarVisible());
    QVERIFY(controller.isHandToolActive());
    QVERIFY(!controller.isPanDragging());
    // Page numbers start at 1 even with no document, while the count starts at 0. That pair means
    // no page is valid yet, so goToPage(1) is refused until a count arrives.
    QCOMPARE(controller.currentPage(), 1);
    QCOMPARE(controller.pageCount(), 0);
    QCOMPARE(controller.zoomLevel(), 1.0);
    QVERIFY(!controller.viewHandle().viewReady());
    // Comparing addresses proves that the controller refers to the caller's repository and not to
    // a copy. The repository must therefore outlive the controller, which is why it is declared
    // earlier or held as a member.
    QCOMPARE(&controller.repository(), &repository);
}

// Acceptance depends only on the end of the path, ignoring case, and the file need not exist. The
// file name is whatever follows the last forward slash, so "/tmp/Relatório.PDF" gives
// "Relatório.PDF" and a path without a slash is its own name.
void TestPdfViewerStateController::loadPdfAcceptsByExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("upper-case extension, non-ASCII name") << "/tmp/Relatório.PDF" << true << "Relatório.PDF";
    QTest::newRow("mixed case") << "/home/ana/Livro.PdF" << true << "Livro.PdF";
    QTest::newRow("no slash") << "a.pdf" << true << "a.pdf";
    QTest::newRow("just the extension") << ".pdf" << true << ".pdf";
    QTest::newRow("spaces and quotes") << "/tmp/my \"best\" 'file'.pdf" << true << "my \"best\" 'file'.pdf";
    QTest::newRow("newline in the name") << "/tmp/two\nlines.pdf" << true << "two\nlines.pdf";
    // Only the forward slash splits a path, so the whole string, drive letter included, is
    // expected back as the file name.
    QTest::newRow("backslashes are not separators") << "C:\\docs\\a.pdf" << true << "C:\\docs\\a.pdf";
    // The string ends in a slash, not in the extension, so it is refused. The empty fileName in
    // refused rows is a filler: the test checks that no name is set and does not compare it.
    QTest::newRow("trailing slash after extension") << "/tmp/x.pdf/" << false << "";
    QTest::newRow("text file") << "/tmp/notes.txt" << false << "";
    QTest::newRow("three letters") << "pdf" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("extension in the middle") << "/tmp/a.pdf.txt" << false << "";
    QTest::newRow("pdf without dot") << "/tmp/apdf" << false << "";
}

void TestPdfViewerStateController::loadPdfAcceptsByExtension()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QFETCH(QString, fileName);

    PdfViewerStateController controller(repository);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);
    controller.loadPdf(path);

    // An accepted path notifies exactly once although several fields change, and a refused one is
    // silent. The optional path is checked before it is dereferenced below.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(controller.filePath().has_value(), accepted);
    if (accepted) {
        QCOMPARE(*controller.filePath(), path);
        QCOMPARE(*controller.fileName(), fileName);
    } else {
        QVERIFY(!controller.fileName());
    }
}

void TestPdfViewerStateController::loadPdfResetsPositionButKeepsRunFlags()
{
    PdfViewerStateController controller(repository);
    FakeDocumentView view;
    // The view has to be attached before goToPage and zoomIn, which do nothing without a ready
    // one. Otherwise the page and zoom would still hold their defaults and the reset checked below
    // would prove nothing.
    controller.viewHandle().attach(&view);
    controller.loadPdf("/docs/first.pdf");
    // The count must come before goToPage(7), since a page is accepted only from 1 up to the
    // reported count. With 12 reported, 7 is in range.
    controller.updatePageCount(12);
    controller.goToPage(7);
    controller.zoomIn();
    controller.toggleHandTool();
    controller.toggleSidebar();
    controller.setDragging(true);

    QSignalSpy changed(&controller, &PdfViewerStateController::changed);
    controller.loadPdf("/docs/second.pdf");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(*controller.fileName(), QString("second.pdf"));
    // Page, count and zoom belong to the document and return to 1, 0 and 1.0. The hand tool,
    // sidebar and dragging flags belong to the run and keep the values set above.
    QCOMPARE(controller.currentPage(), 1);
    QCOMPARE(controller.pageCount(), 0);
    QCOMPARE(controller.zoomLevel(), 1.0);
    QVERIFY(!controller.isHandToolActive());
    QVERIFY(!controller.isSidebarVisible());
    QVERIFY(controller.isDragging());

    // A refused path leaves the open document as it was.
    controller.loadPdf("/docs/readme.md");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(*controller.filePath(), QString("/docs/second.pdf"));
}

void TestPdfViewerStateController::loadPdfRaisesTheOpenGenerationEvenForTheSamePath()
{
    PdfViewerStateController controller(repository);
    controller.loadPdf("/docs/a.pdf");
    const quint64 first = controller.openGeneration();
    controller.loadPdf("/docs/a.pdf");
    // Reopening the same path still raises the generation, so an observer can tell a reload from
    // no change, which the path alone would not show.
    QVERIFY(controller.openGeneration() > first);
    controller.loadPdf("/docs/a.txt");
    // The refused .txt path leaves the counter alone: it stands at first + 1 from the second load,
    // not first + 2.
    QCOMPARE(controller.openGeneration(), first + 1);
}

void TestPdfViewerStateController::closePdfKeepsRunFlags()
{
    PdfViewerStateController controller(repository);
    controller.loadPdf("/docs/a.pdf");
    controller.toggleHandTool();
    controller.toggleSidebar();
    controller.setPanDragging(true);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    controller.closePdf();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!controller.filePath());
    QVERIFY(!controller.fileName());
    QVERIFY(!controller.isHandToolActive());
    QVERIFY(!controller.isSidebarVisible());
    QVERIFY(controller.isPanDragging());

    // Closing with nothing open still runs and notifies.
    controller.closePdf();
    QCOMPARE(changed.count(), 2);
}

void TestPdfViewerStateController::viewCommandsDoNothingWithoutAReadyView()
{
    PdfViewerStateController controller(repository);
    controller.loadPdf("/docs/a.pdf");
    controller.updatePageCount(5);
    FakeDocumentView view;
    view.laidOut = false;
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    // The first pass runs with no view attached. The attach at the end of the body makes the
    // second pass run with a view that is attached but not laid out, so both reasons for refusing
    // are covered by the same four commands.
    for (int attached = 0; attached < 2; ++attached) {
        controller.goToPage(2);
        controller.zoomIn();
        controller.zoomOut();
        controller.resetZoom();
        controller.viewHandle().attach(&view);  // attached but still loading
    }
    // The page count of 5 was reported before the spy existed and makes page 2 valid, so the
    // silence here comes from the missing or unready view and not from the range check.
    QCOMPARE(changed.count(), 0);
    QVERIFY(view.shownPages.isEmpty());
    QCOMPARE(view.stepsIn + view.stepsOut, 0);
    QVERIFY(view.appliedZooms.isEmpty());
    QCOMPARE(controller.zoomLevel(), 1.0);
}

void TestPdfViewerStateController::goToPageRespectsTheReportedPageCount_data()
{
    QTest::addColumn<qint64>("pageCount");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<bool>("moves");

    QTest::newRow("before the count is known") << qint64(0) << qint64(1) << false;
    QTest::newRow("zero") << qint64(12) << qint64(0) << false;
    QTest::newRow("past the end") << qint64(12) << qint64(13) << false;
    QTest::newRow("negative") << qint64(12) << qint64(-1) << false;
    QTest::newRow("last page") << qint64(12) << qint64(12) << true;
    QTest::newRow("first page") << qint64(12) << qint64(1) << true;
    // The largest qint64 checks that the range test holds at the limit of the type, where
    // arithmetic on the page number could overflow.
    QTest::newRow("huge") << qint64(12) << std::numeric_limits<qint64>::max() << false;
}

void TestPdfViewerStateController::goToPageRespectsTheReportedPageCount()
{
    QFETCH(qint64, pageCount);
    QFETCH(qint64, page);
    QFETCH(bool, moves);

    PdfViewerStateController controller(repository);
    FakeDocumentView view;
    controller.viewHandle().attach(&view);
    controller.loadPdf("/docs/a.pdf");
    controller.updatePageCount(pageCount);

    // Page -1 is never accepted, so it marks that no notification came. The listener is connected
    // after the load and the count report, whose own signals would otherwise overwrite the marker.
    qint64 pageSeenByListener = -1;
    connect(&controller, &PdfViewerStateController::changed, this,
            [&] { pageSeenByListener = controller.currentPage(); });
    controller.goToPage(page);

    QCOMPARE(view.shownPages.size(), moves ? 1 : 0);
    if (moves) {
        QCOMPARE(view.shownPages.first(), page);
        QCOMPARE(pageSeenByListener, page);  // set before the notification
    } else {
        QCOMPARE(pageSeenByListener, qint64(-1));
        QCOMPARE(controller.currentPage(), 1);
    }
}

void TestPdfViewerStateController::zoomCommandsTakeTheStepFactorAtOnce()
{
    PdfViewerStateController controller(repository);
    FakeDocumentView view;
    // The fake reports these factors after a step. The controller must take over the view's
    // resulting zoom as it is, not multiply its own level: stepping out from 1.6367 gives 0.9324
    // itself, not a product of the two.
    view.zoomAfterStepIn = 1.6367;
    view.zoomAfterStepOut = 0.9324;
    controller.viewHandle().attach(&view);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    controller.zoomIn();
    QCOMPARE(controller.zoomLevel(), 1.6367);
    controller.zoomOut();
    QCOMPARE(controller.zoomLevel(), 0.9324);
    QCOMPARE(view.stepsIn, 1);
    QCOMPARE(view.stepsOut, 1);
    QCOMPARE(changed.count(), 2);
}

void TestPdfViewerStateController::resetZoomAppliesOneAtTheOrigin()
{
    PdfViewerStateController controller(repository);
    FakeDocumentView view;
    controller.viewHandle().attach(&view);
    controller.zoomIn();
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    controller.resetZoom();
    QCOMPARE(controller.zoomLevel(), 1.0);
    QCOMPARE(view.appliedZooms.size(), 1);
    // Reset goes through the view as an absolute zoom of 1.0 at point (0, 0), not as a series of
    // steps, and the controller's own level follows with a single notification.
    QCOMPARE(view.appliedZooms.first().first, QPointF(0, 0));
    QCOMPARE(view.appliedZooms.first().second, 1.0);
    QCOMPARE(changed.count(), 1);
}

void TestPdfViewerStateController::flagCommandsAlwaysNotify()
{
    PdfViewerStateController controller(repository);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    controller.toggleSidebar();
    QVERIFY(!controller.isSidebarVisible());
    controller.toggleHandTool();
    QVERIFY(!controller.isHandToolActive());
    controller.setDragging(false);  // unchanged value, still one notification
    controller.setPanDragging(false);
    controller.setDragging(true);
    QVERIFY(controller.isDragging());
    controller.setPanDragging(true);
    QVERIFY(controller.isPanDragging());
    // Two toggles and four setter calls make six. The two setters given false changed nothing, yet
    // they count, so listeners must cope with notifications that carry no difference.
    QCOMPARE(changed.count(), 6);

    // Hand mode toggling leaves a running pan flag alone.
    controller.toggleHandTool();
    QVERIFY(controller.isPanDragging());
}

void TestPdfViewerStateController::reportsAreTakenWithoutRangeChecks()
{
    PdfViewerStateController controller(repository);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);
    controller.updateCurrentPage(99);
    controller.updatePageCount(-3);
    // Reports from the view are stored as they come: page 99 is kept although the count is still
    // 0, and a count of -3 is kept too. Only goToPage applies the range.
    QCOMPARE(controller.currentPage(), 99);
    QCOMPARE(controller.pageCount(), -3);
    QCOMPARE(changed.count(), 2);
}

void TestPdfViewerStateController::readyReportCanCarryTheOpeningZoom()
{
    PdfViewerStateController controller(repository);
    controller.loadPdf("/docs/a.pdf");
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);
    // Count and opening zoom arrive in one call, so listeners get one notification and never see
    // the new count with the old zoom. The later call without a zoom argument leaves 1.6367 in
    // place.
    controller.updatePageCount(10, 1.6367);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller.pageCount(), 10);
    QCOMPARE(controller.zoomLevel(), 1.6367);
    controller.updatePageCount(10);
    QCOMPARE(controller.zoomLevel(), 1.6367);
}

void TestPdfViewerStateController::pickFileLoadsTheChosenPath()
{
    FakeRepository picker;
    PdfViewerStateController controller(picker);
    QFuture<void> done = controller.pickFile();
    QVERIFY(picker.hasPending());
    // The future stays unfinished until the picker answers, so pickFile returns at once and does
    // not block the caller.
    QVERIFY(!done.isFinished());

    // Other commands run while the dialog is open; the answer applies to the state then.
    controller.toggleSidebar();
    picker.answer(QString("/Users/ana/Contrato FINAL.PDF"));
    // QTRY_VERIFY keeps processing events while it waits, which lets a continuation that is queued
    // to the event loop run before the state is checked.
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(*controller.fileName(), QString("Contrato FINAL.PDF"));
    QVERIFY(!controller.isSidebarVisible());

    // A chosen file that is not a PDF is refused by loadPdf's test.
    done = controller.pickFile();
    picker.answer(QString("/Users/ana/notes.txt"));
    QTRY_VERIFY(done.isFinished());
    // The future finishes normally even though the file was refused, so a finished pickFile does
    // not mean that a new document was opened. The earlier one stays.
    QCOMPARE(*controller.fileName(), QString("Contrato FINAL.PDF"));
}

void TestPdfViewerStateController::pickFileIgnoresCancelAndFailure()
{
    FakeRepository picker;
    PdfViewerStateController controller(picker);
    QSignalSpy changed(&controller, &PdfViewerStateController::changed);

    QFuture<void> cancelled = controller.pickFile();
    picker.answer(std::nullopt);
    QTRY_VERIFY(cancelled.isFinished());

    QFuture<void> failed = controller.pickFile();
    picker.fail("the dialog cannot be shown");
    QTRY_VERIFY(failed.isFinished());
    bool failureCarried = false;
    try {
        // A QFuture stores an exception and throws it again from waitForFinished. Cancelling
        // merely finishes the future, while a failure reaches the caller this way; neither one
        // changes state or notifies.
        failed.waitForFinished();
    } catch (const std::exception&) {
        failureCarried = true;
    }
    QVERIFY(failureCarried);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!controller.filePath());
}

void TestPdfViewerStateController::handleDetachOnlyDetachesTheAttachedView()
{
    PdfViewerStateController controller(repository);
    FakeDocumentView oldView;
    FakeDocumentView newView;
    DocumentViewHandle& handle = controller.viewHandle();
    handle.attach(&oldView);
    handle.attach(&newView);
    // The new view is attached before the old one detaches, as can happen when one view replaces
    // another. The late detach names a view that is no longer current, so it must not drop the new
    // one.
    handle.detach(&oldView);
    QCOMPARE(handle.attachedView(), &newView);
    QVERIFY(handle.viewReady());
    handle.detach(&newView);
    QVERIFY(!handle.viewReady());
}

// The guiless main creates a QCoreApplication, which gives the tests an event loop without needing
// a display. The moc include after it is required because a class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(TestPdfViewerStateController)
#include "tst_pdf_viewer_state_controller.moc"
