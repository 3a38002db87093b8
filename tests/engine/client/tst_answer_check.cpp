// Which answers of the helper the program uses: of the request's kind and serial, with the
// descriptors its kind carries, and values that fit what was asked. Anything else makes the
// helper count as broken.

#include "engine/client/answer_check.h"

#include <QTest>

using namespace pdf_helper_protocol;

// addColumn and QFETCH carry values by metatype, so both types have to be declared here before the
// columns name them.
Q_DECLARE_METATYPE(pdf_helper_protocol::Request)
Q_DECLARE_METATYPE(pdf_helper_protocol::Answer)

namespace {

// The bytes per line follow from the width at four bytes a pixel with no padding: an image 200
// wide has lines of 800 bytes.
RenderAnswer imageOf(quint64 serial, QSize size)
{
    RenderAnswer answer;
    answer.serial = serial;
    answer.image = ImageLayout{size, size.width() * 4};
    return answer;
}

// The entries are all alike, so what the rows using this vary is how many pages are answered for.
PageInfosAnswer infos(quint64 serial, int count)
{
    PageInfosAnswer answer;
    answer.serial = serial;
    for (int i = 0; i < count; ++i)
        answer.pageInfos.append(PdfPageInfo{QSizeF(612, 792), 0, true});
    return answer;
}

PlainTextsAnswer texts(quint64 serial, int count)
{
    PlainTextsAnswer answer;
    answer.serial = serial;
    for (int i = 0; i < count; ++i)
        answer.plainTexts.append(QStringLiteral("page"));
    return answer;
}

}  // namespace

class TestAnswerCheck : public QObject {
    Q_OBJECT

private slots:
    void answersThatFitAreUsed_data();
    void answersThatFitAreUsed();
};

void TestAnswerCheck::answersThatFitAreUsed_data()
{
    QTest::addColumn<Request>("sent");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<bool>("fits");
    constexpr int kPages = 10;  // the document's

    // An empty rectangle asks for the full 200 by 300. In the part below, the rectangle of 200 by
    // 50 sets the size the image must have, and the 200 by 300 beside it does not.
    const Render whole{5, 1, 3, QSize(200, 300), QRect()};
    const Render part{5, 1, 3, QSize(200, 300), QRect(0, 100, 200, 50)};
    QTest::newRow("the image asked for") << Request(whole) << Answer(imageOf(5, QSize(200, 300))) << 1 << true;
    QTest::newRow("the part asked for") << Request(part) << Answer(imageOf(5, QSize(200, 50))) << 1 << true;
    QTest::newRow("the whole page for a part") << Request(part) << Answer(imageOf(5, QSize(200, 300))) << 1 << false;
    QTest::newRow("an image of another size") << Request(whole) << Answer(imageOf(5, QSize(201, 300))) << 1 << false;
    QTest::newRow("an image without its block") << Request(whole) << Answer(imageOf(5, QSize(200, 300))) << 0 << false;
    // The image is left as constructed. Such an answer fits when no descriptor comes with it,
    // while one that carries an image needs exactly the one descriptor of its block.
    RenderAnswer undrawn;
    undrawn.serial = 5;
    QTest::newRow("a page that could not be drawn") << Request(whole) << Answer(undrawn) << 0 << true;
    QTest::newRow("no image with a block") << Request(whole) << Answer(undrawn) << 1 << false;
    QTest::newRow("another request's image") << Request(whole) << Answer(imageOf(4, QSize(200, 300))) << 1 << false;

    // Pages count from 0, so from page 7 of 10 there remain 7, 8 and 9: three sizes fit and a
    // fourth would be for a page that does not exist.
    QTest::newRow("page sizes to the last page")
        << Request(ReadPageInfos{6, 1, 7, 250}) << Answer(infos(6, 3)) << 0 << true;
    QTest::newRow("page sizes past the last page")
        << Request(ReadPageInfos{6, 1, 7, 250}) << Answer(infos(6, 4)) << 0 << false;
    QTest::newRow("no page sizes before the end")
        << Request(ReadPageInfos{6, 1, 7, 250}) << Answer(infos(6, 0)) << 0 << false;
    // Starting at 10, the page count, nothing is left to tell, so an empty answer fits here though
    // it does not from page 7.
    QTest::newRow("no page sizes past the end")
        << Request(ReadPageInfos{6, 1, kPages, 250}) << Answer(infos(6, 0)) << 0 << true;

    // The last page is included: from 2 to 4 is three texts.
    QTest::newRow("texts of the pages asked for")
        << Request(ReadPlainTexts{7, 1, 2, 4, 100}) << Answer(texts(7, 3)) << 0 << true;
    QTest::newRow("texts past the last asked for")
        << Request(ReadPlainTexts{7, 1, 2, 4, 100}) << Answer(texts(7, 4)) << 0 << false;
    QTest::newRow("no texts at all") << Request(ReadPlainTexts{7, 1, 2, 4, 100}) << Answer(texts(7, 0)) << 0 << false;

    OpenAnswer opened;
    opened.serial = 8;
    opened.pageCount = kPages;
    QTest::newRow("an open's answer") << Request(Open{8, 1, 0, 0, QString()}) << Answer(opened) << 0 << true;
    QTest::newRow("an open answered with page sizes")
        << Request(Open{8, 1, 0, 0, QString()}) << Answer(infos(8, 1)) << 0 << false;
    // The answer is well formed, but a default Request has nothing it could belong to.
    QTest::newRow("an answer to a request not made") << Request() << Answer(opened) << 0 << false;
}

void TestAnswerCheck::answersThatFitAreUsed()
{
    QFETCH(Request, sent);
    QFETCH(Answer, answer);
    QFETCH(int, descriptors);
    QFETCH(bool, fits);
    // The 10 is the page count the rows were worked out with, kPages in the data function; the two
    // must change together.
    QCOMPARE(answerFits(sent, answer, descriptors, 10), fits);
}

QTEST_GUILESS_MAIN(TestAnswerCheck)
#include "tst_answer_check.moc"
