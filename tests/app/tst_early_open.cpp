/*
 * Checks how long an EarlyOpen keeps its document open in the engine the tests share. Each test
 * builds a state controller over a fake repository, then the EarlyOpen, and drives the controller
 * as the page and the view would. The hold has to outlive a load of the same path and end when the
 * page count arrives, when another path is loaded or on closing. isHolding() answers at once,
 * while the engine's count of open documents follows later and is polled.
 */
#include "app/early_open.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QTest>

namespace {
const QSizeF kView(980, 747);
}

// The file named on the command line is opened on the worker while the window is built, and held
// until the view has it.
class TestEarlyOpen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheDocumentUntilTheViewReportsIt();
    void letsGoWhenTheUserMovesOn_data();
    void letsGoWhenTheUserMovesOn();
    void opensNothingTheControllerWouldRefuse();

private:
    std::unique_ptr<PdfFixtures> fixtures;
    QString twoPages;
};

void TestEarlyOpen::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    twoPages = fixtures->uniform("two.pdf", 2);
    QVERIFY(!twoPages.isEmpty());
}

void TestEarlyOpen::holdsTheDocumentUntilTheViewReportsIt()
{
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    {
        EarlyOpen early(testEngine(), controller, twoPages, kView, 1.0);
        QVERIFY(early.isHolding());
        QTRY_COMPARE(testEngine().activity().openDocuments, 1);
        controller.loadPdf(twoPages);  // the page rebuilds; the view is still opening
        // Gives a release made too early time to reach the engine; checked right away, the count
        // could still read 1.
        QTest::qWait(50);
        QVERIFY(early.isHolding());
        QCOMPARE(testEngine().activity().openDocuments, 1);
        controller.updatePageCount(2);  // the view's ready report: it holds its own now
        QVERIFY(!early.isHolding());
        QTRY_COMPARE(testEngine().activity().openDocuments, 0);
    }
}

void TestEarlyOpen::letsGoWhenTheUserMovesOn_data()
{
    QTest::addColumn<bool>("closes");
    QTest::newRow("another file") << false;
    QTest::newRow("closed") << true;
}

void TestEarlyOpen::letsGoWhenTheUserMovesOn()
{
    QFETCH(bool, closes);
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    EarlyOpen early(testEngine(), controller, twoPages, kView, 1.0);
    controller.loadPdf(twoPages);
    QVERIFY(early.isHolding());
    if (closes)
        controller.closePdf();
    else
        controller.loadPdf(fixtures->missing("other.pdf"));
    QVERIFY(!early.isHolding());
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

void TestEarlyOpen::opensNothingTheControllerWouldRefuse()
{
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    const QString text = fixtures->textFile("notes.txt");
    EarlyOpen early(testEngine(), controller, text, kView, 1.0);
    QVERIFY(!early.isHolding());
    // An open started by mistake would run on the worker, so it gets time to show in the count.
    QTest::qWait(50);
    QCOMPARE(testEngine().activity().openDocuments, 0);
}

QTEST_MAIN(TestEarlyOpen)
#include "tst_early_open.moc"
