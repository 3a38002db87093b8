// The order in which the engine serves requests: by urgency, then in the order asked; page
// sizes read in batches of a time budget that still move on page by page, a batch that gives
// way to a page image asked for meanwhile, and a cancelled render that is never drawn.

#include "engine/client/pdf_engine.h"
#include "support/engine_requests.h"
#include "support/engine_test_files.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <thread>

class TestPdfEngineScheduling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestsFinishByUrgencyThenInRequestOrder();
    void pageInfosArriveInBatchesCoveringAllPages();
    void aPageSizeBatchGivesWayToAPageImage();
    void cancelledRenderIsSkipped();

private:
    PdfFixtures _fixtures;
    QString _a4;
    QString _denseText;
};

void TestPdfEngineScheduling::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());
    _denseText = engine_test_files::writeDensePage(_fixtures);
    QVERIFY(!_denseText.isEmpty());
}

void TestPdfEngineScheduling::init()
{
    // Documents of the previous test close once their releases reach the engine's thread.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

void TestPdfEngineScheduling::requestsFinishByUrgencyThenInRequestOrder()
{
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QList<int> finished;
    QList<QThread*> continuationThreads;
    const auto record = [&](int step) {
        finished << step;
        continuationThreads << QThread::currentThread();
    };
    // A slow render first, then quick requests: renders and opens go before page sizes, page sizes
    // before texts, and among equals none overtakes another.
    testEngine().render(opened.document, 0, QSize(2380, 3368), {}, makeCancelFlag()).then(this, [&](const QImage&) {
        record(0);
    });
    testEngine().readPageInfos(opened.document, 0).then(this, [&](const QList<PdfPageInfo>&) { record(1); });
    testEngine().readText(opened.document, 0).then(this, [&](const PdfPageText&) { record(2); });
    testEngine().render(opened.document, 0, QSize(60, 85), {}, makeCancelFlag()).then(this, [&](const QImage&) {
        record(3);
    });
    testEngine().open(_a4).then(this, [&](const PdfOpenResult&) { record(4); });
    testEngine().permissions(opened.document).then(this, [&](const PdfPermissions&) { record(5); });
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 6, 60000);
    QCOMPARE(finished, (QList<int>{0, 3, 4, 1, 2, 5}));
    for (QThread* thread : continuationThreads)
        QCOMPARE(thread, QThread::currentThread());
}

void TestPdfEngineScheduling::pageInfosArriveInBatchesCoveringAllPages()
{
    const QList<QSizeF> cycle = {{595, 842}, {792, 612}, {300, 400}, {1000, 500}, {420, 595}};
    QList<QSizeF> sizes;
    for (int i = 0; i < 300; ++i)
        sizes << cycle[i % cycle.size()];
    const QString path = _fixtures.sized(QStringLiteral("mixed300.pdf"), sizes);
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.pageCount, 300);

    // The smallest budget still moves on by at least one page per batch.
    QList<PdfPageInfo> collected;
    int batches = 0;
    while (collected.size() < 300 && batches < 400) {
        QFuture<QList<PdfPageInfo>> batch = testEngine().readPageInfos(opened.document, int(collected.size()), 0);
        AWAIT(batch);
        QVERIFY(!batch.result().isEmpty());
        collected += batch.result();
        ++batches;
    }
    QCOMPARE(collected.size(), 300);
    for (int i = 0; i < 300; ++i) {
        QVERIFY(collected[i].known);
        QCOMPARE(collected[i].size, sizes[i]);
        QCOMPARE(collected[i].rotation, 0);
    }

    // A generous budget reads the rest at once; past the end there is nothing.
    QFuture<QList<PdfPageInfo>> rest = testEngine().readPageInfos(opened.document, 1, 60000);
    AWAIT(rest);
    QCOMPARE(rest.result().size(), 299);
    QCOMPARE(rest.result().first().size, sizes[1]);
    QFuture<QList<PdfPageInfo>> beyond = testEngine().readPageInfos(opened.document, 300, 250);
    AWAIT(beyond);
    QVERIFY(beyond.result().isEmpty());
}

void TestPdfEngineScheduling::aPageSizeBatchGivesWayToAPageImage()
{
    const int pages = 10000;
    const QString path = _fixtures.blankPages(QStringLiteral("many.pdf"), pages);
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    // A batch with time enough for every page, then a page image asked for once the helper
    // has the batch.
    const int batchesBefore = testEngine().activity().pageInfoBatchesSent;
    QFuture<QList<PdfPageInfo>> sizes = testEngine().readPageInfos(opened.document, 0, 600000);
    // Asked the moment the batch is sent (the engine's thread counts it), not at the next poll
    // of an event loop: the batch must still be under way when the image is asked for.
    const QDeadlineTimer deadline(20000);
    while (testEngine().activity().pageInfoBatchesSent <= batchesBefore && !deadline.hasExpired())
        std::this_thread::yield();
    QVERIFY(testEngine().activity().pageInfoBatchesSent > batchesBefore);
    QFuture<QImage> image = testEngine().render(opened.document, pages - 1, QSize(60, 80), {}, makeCancelFlag());
    AWAIT(image);
    QVERIFY(!image.result().isNull());
    const bool sizesDoneFirst = sizes.isFinished();
    AWAIT(sizes);
    const QList<PdfPageInfo> read = sizes.result();
    QVERIFY(!read.isEmpty());
    QCOMPARE(read.first().size, QSizeF(595, 842));
    // Either the image went first, or the batch ended early to let it through.
    if (sizesDoneFirst)
        QVERIFY2(read.size() < pages, qPrintable(QString::number(read.size())));
}

void TestPdfEngineScheduling::cancelledRenderIsSkipped()
{
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    const PdfCancelFlag cancelled = makeCancelFlag();
    cancelled->store(true);
    QFuture<QImage> skipped = testEngine().render(opened.document, 0, QSize(595, 842), {}, cancelled);
    QFuture<QImage> kept = testEngine().render(opened.document, 0, QSize(595, 842), {}, makeCancelFlag());
    AWAIT(skipped);
    AWAIT(kept);
    QVERIFY(skipped.result().isNull());
    QVERIFY(!kept.result().isNull());
}

QTEST_MAIN(TestPdfEngineScheduling)
#include "tst_pdf_engine_scheduling.moc"
