// The page sizes of an open document, read in batches from an engine that answers when the test
// says so: where each batch starts, what a page shows until its size is read, and what becomes
// of the answers that come after the document changed.

#include "document_view/page_size_loader.h"
#include "support/fake_document_engine.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QSizeF kA4(595, 842);
const QSizeF kLetter(612, 792);
const QSizeF kWide(842, 595);
constexpr int kBatchMs = 250;

PdfOpenResult opened(int pageCount, QSizeF firstPage = kA4)
{
    PdfOpenResult result = FakeDocumentEngine::openResult(pageCount);
    result.firstPage.size = firstPage;
    return result;
}

QList<QSizeF> sizesOf(const QList<PageSizeEntry>& entries)
{
    QList<QSizeF> sizes;
    for (const PageSizeEntry& entry : entries)
        sizes << entry.size;
    return sizes;
}

QList<bool> knownOf(const QList<PageSizeEntry>& entries)
{
    QList<bool> known;
    for (const PageSizeEntry& entry : entries)
        known << entry.known;
    return known;
}

}  // namespace

class TestPageSizeLoader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void batchesFollowOneAnotherToTheEnd();
    void aBatchBeyondTheEndIsCutToThePages();
    void untilReadAPageTakesItsGuessOrPageOnesSize_data();
    void untilReadAPageTakesItsGuessOrPageOnesSize();
    void aPageTheEngineCannotMeasureKeepsWhatItShows();
    void anEngineThatGivesUpLeavesTheRestAsTheyAre_data();
    void anEngineThatGivesUpLeavesTheRestAsTheyAre();
    void answersForAnEarlierDocumentAreDropped_data();
    void answersForAnEarlierDocumentAreDropped();
    void aOnePageDocumentReadsNothing();

private:
    // Waits for the read the loader asks for next, after its delay (none in these tests).
    bool readAsked(int count)
    {
        return QTest::qWaitFor([&] { return engine->pageInfoReads.size() >= count; }, 5000);
    }
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<FakeDocumentEngine> engine;
    std::unique_ptr<PageSizeLoader> loader;
};

void TestPageSizeLoader::init()
{
    engine = std::make_unique<FakeDocumentEngine>();
    loader = std::make_unique<PageSizeLoader>(*engine, PageSizeLoader::Timing{0, kBatchMs});
}

// Page 1's size comes with the open; the rest come batch after batch, each from where the last
// ended, each announced, until every page is known.
void TestPageSizeLoader::batchesFollowOneAnotherToTheEnd()
{
    QSignalSpy read(loader.get(), &PageSizeLoader::sizesRead);
    loader->load(opened(5));
    QCOMPARE(knownOf(loader->sizes()), QList<bool>({true, false, false, false, false}));
    QVERIFY(!loader->isSettled());

    QVERIFY(readAsked(1));
    QCOMPARE(engine->pageInfoReads[0].firstPageIndex, 1);
    QCOMPARE(engine->pageInfoReads[0].budgetMs, kBatchMs);
    engine->finishPageInfoRead(0, {kLetter, kWide});
    QVERIFY(readAsked(2));
    QCOMPARE(read.count(), 1);
    QCOMPARE(engine->pageInfoReads[1].firstPageIndex, 3);
    QCOMPARE(sizesOf(loader->sizes()), QList<QSizeF>({kA4, kLetter, kWide, kA4, kA4}));
    QVERIFY(!loader->isSettled());

    engine->finishPageInfoRead(1, {kWide, kLetter});
    QTRY_VERIFY(loader->isSettled());
    QCOMPARE(read.count(), 2);
    QCOMPARE(sizesOf(loader->sizes()), QList<QSizeF>({kA4, kLetter, kWide, kWide, kLetter}));
    QCOMPARE(knownOf(loader->sizes()), QList<bool>(5, true));
    settle();
    QCOMPARE(engine->pageInfoReads.size(), 2);
}

// An answer with more entries than the document has pages fills the pages and no more.
void TestPageSizeLoader::aBatchBeyondTheEndIsCutToThePages()
{
    loader->load(opened(3));
    QVERIFY(readAsked(1));
    engine->finishPageInfoRead(0, {kLetter, kLetter, kWide, kWide});
    QTRY_VERIFY(loader->isSettled());
    QCOMPARE(sizesOf(loader->sizes()), QList<QSizeF>({kA4, kLetter, kLetter}));
    settle();
    QCOMPARE(engine->pageInfoReads.size(), 1);
}

void TestPageSizeLoader::untilReadAPageTakesItsGuessOrPageOnesSize_data()
{
    QTest::addColumn<QList<QSizeF>>("guesses");
    QTest::addColumn<QList<QSizeF>>("expected");
    QTest::newRow("no earlier version") << QList<QSizeF>() << QList<QSizeF>({kLetter, kLetter, kLetter, kLetter});
    // Page 1's size is the new version's, whatever the old one had.
    QTest::newRow("an earlier version of as many pages")
        << QList<QSizeF>({kA4, kWide, kA4, kWide}) << QList<QSizeF>({kLetter, kWide, kA4, kWide});
    QTest::newRow("an earlier version of fewer pages")
        << QList<QSizeF>({kA4, kWide}) << QList<QSizeF>({kLetter, kWide, kLetter, kLetter});
    QTest::newRow("an earlier version of more pages")
        << QList<QSizeF>({kA4, kWide, kWide, kA4, kWide, kWide}) << QList<QSizeF>({kLetter, kWide, kWide, kA4});
}

void TestPageSizeLoader::untilReadAPageTakesItsGuessOrPageOnesSize()
{
    QFETCH(QList<QSizeF>, guesses);
    QFETCH(QList<QSizeF>, expected);
    QList<PageSizeEntry> guessed;
    for (const QSizeF& size : guesses)
        guessed << PageSizeEntry{size, true};
    loader->load(opened(4, kLetter), guessed);
    QCOMPARE(sizesOf(loader->sizes()), expected);
    QCOMPARE(knownOf(loader->sizes()), QList<bool>({true, false, false, false}));
}

// The engine measures nothing of a file that changed on disk since it was opened (and nothing
// of a broken page): such a page keeps the size it shows rather than take a size of nothing,
// which would fold the column up under the reader; the pages after it are read on.
void TestPageSizeLoader::aPageTheEngineCannotMeasureKeepsWhatItShows()
{
    loader->load(opened(5), {PageSizeEntry{kA4, true}, PageSizeEntry{kA4, true}, PageSizeEntry{kWide, true}});
    QVERIFY(readAsked(1));
    engine->finishPageInfoRead(0, {kLetter, QSizeF(0, 0)});
    QVERIFY(readAsked(2));
    engine->finishPageInfoRead(1, {QSizeF(0, 0), kWide});
    QTRY_VERIFY(loader->isSettled());
    QCOMPARE(sizesOf(loader->sizes()), QList<QSizeF>({kA4, kLetter, kWide, kA4, kWide}));
    QCOMPARE(knownOf(loader->sizes()), QList<bool>({true, true, false, false, true}));
}

void TestPageSizeLoader::anEngineThatGivesUpLeavesTheRestAsTheyAre_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("an empty answer") << false;
    QTest::newRow("no answer") << true;
}

// Once the engine gives no sizes, none more are asked for: the pages not read keep the size they
// show, and the loading is over.
void TestPageSizeLoader::anEngineThatGivesUpLeavesTheRestAsTheyAre()
{
    QFETCH(bool, fails);
    loader->load(opened(4));
    QVERIFY(readAsked(1));
    engine->finishPageInfoRead(0, {kWide});
    QVERIFY(readAsked(2));
    if (fails)
        engine->failPageInfoRead(1);
    else
        engine->finishPageInfoRead(1, {});
    QTRY_VERIFY(loader->isSettled());
    QCOMPARE(sizesOf(loader->sizes()), QList<QSizeF>({kA4, kWide, kA4, kA4}));
    QCOMPARE(knownOf(loader->sizes()), QList<bool>({true, true, false, false}));
    settle();
    QCOMPARE(engine->pageInfoReads.size(), 2);
}

void TestPageSizeLoader::answersForAnEarlierDocumentAreDropped_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::newRow("another document loaded") << false;
    QTest::newRow("the document forgotten") << true;
}

// The view moved on to another document (or another version of the file) while a batch was on
// its way: that batch's sizes belong to no page shown, and it starts no further read.
void TestPageSizeLoader::answersForAnEarlierDocumentAreDropped()
{
    QFETCH(bool, cleared);
    QSignalSpy read(loader.get(), &PageSizeLoader::sizesRead);
    loader->load(opened(4));
    QVERIFY(readAsked(1));
    QVERIFY(!engine->pageInfoReads[0].promise->isCanceled());
    if (cleared)
        loader->clear();
    else
        loader->load(opened(3, kLetter));
    // The engine is told nobody waits for that batch any more.
    QVERIFY(engine->pageInfoReads[0].promise->isCanceled());
    engine->finishPageInfoRead(0, {kWide, kWide, kWide});
    settle();
    settle();
    QCOMPARE(read.count(), 0);
    QCOMPARE(sizesOf(loader->sizes()), cleared ? QList<QSizeF>() : QList<QSizeF>({kLetter, kLetter, kLetter}));
    // The new document reads its own sizes, from its own page 2.
    const int expectedReads = cleared ? 1 : 2;
    QVERIFY(cleared || readAsked(2));
    QCOMPARE(engine->pageInfoReads.size(), expectedReads);
    if (!cleared)
        QCOMPARE(engine->pageInfoReads[1].firstPageIndex, 1);
}

void TestPageSizeLoader::aOnePageDocumentReadsNothing()
{
    loader->load(opened(1));
    QVERIFY(loader->isSettled());
    settle();
    QCOMPARE(engine->pageInfoReads.size(), 0);
}

QTEST_GUILESS_MAIN(TestPageSizeLoader)
#include "tst_page_size_loader.moc"
