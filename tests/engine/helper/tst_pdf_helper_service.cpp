// The helper's side of the texts a copy reads: whole pages in batches that end when the budget
// is spent or the program waits for something more urgent, each page's text exactly the text
// read with boxes.

#include "engine/helper/pdf_helper_service.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "support/helper_service_requests.h"
#include "support/pdf_fixtures.h"

#include <QTest>

using namespace pdf_helper_protocol;

namespace {
// The number under which each test's document is known to the service.
constexpr quint64 kDocument = 7;
}

class TestPdfHelperService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void plainTextsComeInBatchesOfWholePages_data();
    void plainTextsComeInBatchesOfWholePages();
    void plainTextsAreTheTextsReadWithBoxes();

private:
    // Asks for the texts of the pages from first to last, both included, with a budget in
    // milliseconds. Gives nothing when no answer of that kind came.
    std::optional<PlainTextsAnswer> plainTexts(int firstPageIndex, int lastPageIndex, int budgetMs);

    PdfFixtures _fixtures;
    QString _path;
    // The service asks for this through the callback given in init, which reads the member at each
    // call. A test can therefore set it after the service was made.
    bool _requestWaiting = false;
    std::unique_ptr<PdfHelperService> _service;
    std::unique_ptr<HelperServiceRequests> _requests;
};

void TestPdfHelperService::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    // The three pages differ on purpose: two lines, no text at all, and one line on a smaller
    // page. The empty one shows that a page without text still takes its place in a batch.
    _path = _fixtures.write(QStringLiteral("texts.pdf"),
                            {{QSizeF(595, 842), {QStringLiteral("First page"), QStringLiteral("its second line")}},
                             {QSizeF(595, 842), {}},
                             {QSizeF(300, 400), {QStringLiteral("Third and last")}}});
    QVERIFY(!_path.isEmpty());
}

// Each test row gets a new service with the document opened afresh, so no row profits from pages
// an earlier one has read.
void TestPdfHelperService::init()
{
    _requestWaiting = false;
    // The service has to be made before the requests, which are built on it. The members are
    // declared in the same order, so at the end the requests are destroyed first.
    _service = std::make_unique<PdfHelperService>([this] { return _requestWaiting; });
    _requests = std::make_unique<HelperServiceRequests>(*_service, kDocument);
    const std::optional<OpenAnswer> opened = _requests->open(_path);
    QVERIFY(opened && !opened->failure);
    QCOMPARE(opened->pageCount, 3);
}

std::optional<PlainTextsAnswer> TestPdfHelperService::plainTexts(int firstPageIndex, int lastPageIndex, int budgetMs)
{
    return _requests->ask(ReadPlainTexts{0, 0, firstPageIndex, lastPageIndex, budgetMs});
}

void TestPdfHelperService::plainTextsComeInBatchesOfWholePages_data()
{
    QTest::addColumn<bool>("requestWaiting");
    QTest::addColumn<int>("budgetMs");
    QTest::addColumn<int>("firstPageIndex");
    QTest::addColumn<int>("lastPageIndex");
    QTest::addColumn<int>("pages");

    QTest::newRow("every page within the budget") << false << 60000 << 0 << 2 << 3;
    QTest::newRow("from a later page") << false << 60000 << 1 << 2 << 2;
    QTest::newRow("only the pages asked for") << false << 60000 << 0 << 1 << 2;
    // The last index may lie past the end: from page 1 up to 99 gives pages 1 and 2 only, not a
    // failure.
    QTest::newRow("a last page past the end") << false << 60000 << 1 << 99 << 2;
    // A page image of a page in view waits: the batch ends after the page under way.
    QTest::newRow("something more urgent waits") << true << 60000 << 0 << 2 << 1;
    // Even a budget of 0 yields one page. A caller that goes on from where the last batch ended
    // therefore always gets further.
    QTest::newRow("the budget is spent") << false << 0 << 0 << 2 << 1;
}

void TestPdfHelperService::plainTextsComeInBatchesOfWholePages()
{
    QFETCH(bool, requestWaiting);
    QFETCH(int, budgetMs);
    QFETCH(int, firstPageIndex);
    QFETCH(int, lastPageIndex);
    QFETCH(int, pages);
    // Set only now, after init has opened the document with nothing waiting.
    _requestWaiting = requestWaiting;
    const std::optional<PlainTextsAnswer> answer = plainTexts(firstPageIndex, lastPageIndex, budgetMs);
    QVERIFY(answer);
    // The count is checked first, because the loop below indexes the answer by it.
    QCOMPARE(answer->plainTexts.size(), pages);
    const QStringList expected = {QStringLiteral("First page"), QString(), QStringLiteral("Third and last")};
    for (int i = 0; i < pages; ++i) {
        const QString& text = answer->plainTexts[i];
        // Every text starts with an empty one, so for the page without text this check proves
        // nothing; the comparison of isEmpty on the next line does.
        QVERIFY2(text.startsWith(expected[firstPageIndex + i]), qPrintable(text));
        QCOMPARE(text.isEmpty(), expected[firstPageIndex + i].isEmpty());
    }
}

// The copy takes a selection's indexes, made on the texts read with boxes, into these texts.
void TestPdfHelperService::plainTextsAreTheTextsReadWithBoxes()
{
    // A minute is far more than three short pages take, so the budget does not cut the batch
    // short.
    const std::optional<PlainTextsAnswer> batch = plainTexts(0, 2, 60000);
    QVERIFY(batch);
    QCOMPARE(batch->plainTexts.size(), 3);
    for (int page = 0; page < 3; ++page) {
        const std::optional<TextAnswer> withBoxes = _requests->ask(ReadText{0, 0, page, -1});
        QVERIFY(withBoxes);
        // The whole strings are compared, since one character more or less, a line break for
        // instance, would shift every index after it.
        QCOMPARE(batch->plainTexts[page], withBoxes->text.text);
    }
    // The comparison above would also hold if both ways lost the same line, so the second line is
    // looked for by name.
    QVERIFY(batch->plainTexts[0].contains(QStringLiteral("its second line")));
}

QTEST_MAIN(TestPdfHelperService)
#include "tst_pdf_helper_service.moc"
