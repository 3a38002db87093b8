#include "app/early_open.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"

#include <QTest>

namespace {
const QSizeF kView(980, 747);
}

// The file named on the command line is opened in the engine while the window is built, and held
// until the view has it. The engine answers when the test says so, and the document it answers
// with lives as long as someone holds the open's result.
class TestEarlyOpen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheDocumentUntilTheViewReportsIt();
    void letsGoWhenTheUserMovesOn_data();
    void letsGoWhenTheUserMovesOn();
    void opensNothingTheControllerWouldRefuse();

private:
    // Answers open `index` with a document of two pages, and lets go of the engine's side of it:
    // from then on only those holding the open keep the document.
    static std::weak_ptr<PdfDocumentHandle> answerOpen(FakeDocumentEngine& engine, int index);

    std::unique_ptr<PdfFixtures> fixtures;
    QString twoPages;
};

void TestEarlyOpen::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    twoPages = fixtures->uniform("two.pdf", 2);
    QVERIFY(!twoPages.isEmpty());
}

std::weak_ptr<PdfDocumentHandle> TestEarlyOpen::answerOpen(FakeDocumentEngine& engine, int index)
{
    PdfOpenResult result = FakeDocumentEngine::openResult(2);
    std::weak_ptr<PdfDocumentHandle> document = result.document;
    engine.opens[index]->addResult(std::move(result));
    engine.opens[index]->finish();
    engine.opens[index].reset();
    return document;
}

void TestEarlyOpen::holdsTheDocumentUntilTheViewReportsIt()
{
    FakeDocumentEngine engine;
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    EarlyOpen early(engine, controller, twoPages, kView, 1.0);
    QVERIFY(early.isHolding());
    QCOMPARE(engine.opens.size(), 1);
    const std::weak_ptr<PdfDocumentHandle> document = answerOpen(engine, 0);
    QVERIFY(!document.expired());

    controller.loadPdf(twoPages);  // the page rebuilds; the view is still opening
    QVERIFY(early.isHolding());
    QVERIFY(!document.expired());
    controller.updatePageCount(2);  // the view's ready report: it holds its own now
    QVERIFY(!early.isHolding());
    QVERIFY(document.expired());
}

void TestEarlyOpen::letsGoWhenTheUserMovesOn_data()
{
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("openAnswered");
    QTest::newRow("another file, the open under way") << false << false;
    QTest::newRow("closed, the open under way") << true << false;
    QTest::newRow("another file, the document open") << false << true;
    QTest::newRow("closed, the document open") << true << true;
}

// An open under way is cancelled, so that the engine stops it; a document already open is let go.
void TestEarlyOpen::letsGoWhenTheUserMovesOn()
{
    QFETCH(bool, closes);
    QFETCH(bool, openAnswered);
    FakeDocumentEngine engine;
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    EarlyOpen early(engine, controller, twoPages, kView, 1.0);
    QCOMPARE(engine.opens.size(), 1);
    std::shared_ptr<QPromise<PdfOpenResult>> opening;  // while under way
    std::weak_ptr<PdfDocumentHandle> document;         // once answered
    if (openAnswered)
        document = answerOpen(engine, 0);
    else
        opening = engine.opens[0];
    controller.loadPdf(twoPages);
    QVERIFY(early.isHolding());
    if (openAnswered)
        QVERIFY(!document.expired());
    else
        QVERIFY(!opening->isCanceled());

    if (closes)
        controller.closePdf();
    else
        controller.loadPdf(fixtures->missing("other.pdf"));
    QVERIFY(!early.isHolding());
    if (openAnswered)
        QVERIFY(document.expired());
    else
        QVERIFY(opening->isCanceled());
    QCOMPARE(engine.opens.size(), 1);  // nothing else was opened
}

void TestEarlyOpen::opensNothingTheControllerWouldRefuse()
{
    FakeDocumentEngine engine;
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    const QString text = fixtures->textFile("notes.txt");
    EarlyOpen early(engine, controller, text, kView, 1.0);
    QVERIFY(!early.isHolding());
    QVERIFY(engine.opens.isEmpty());
    controller.loadPdf(twoPages);  // a file the controller takes does not start it late
    QVERIFY(engine.opens.isEmpty());
}

QTEST_MAIN(TestEarlyOpen)
#include "tst_early_open.moc"
