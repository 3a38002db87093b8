// Which pages' text the view reads: the pages in view whose preview has come, never a page out
// of view or one still waiting for its preview; unasked only once the view has rested on them,
// at once for the page under the pointer, a selection to paint or an assistive tool.

#include "document_view/text_read_rule.h"

#include <QTest>

namespace {

// Ten A4 pages in one column: page i spans y from 8 + 850 i to 850 (i + 1).
DocumentLayout tenPages()
{
    return DocumentLayout(QList<PageSizeEntry>(10, PageSizeEntry{QSizeF(595, 842), true}));
}

}  // namespace

class TestTextReadRule : public QObject {
    Q_OBJECT

private slots:
    void pagesToReadTextOf_data();
    void pagesToReadTextOf();
    void restStartsAgainWhenTheViewMoves_data();
    void restStartsAgainWhenTheViewMoves();
    void pagesToReadTextNow_data();
    void pagesToReadTextNow();
};

void TestTextReadRule::pagesToReadTextOf_data()
{
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QList<int>>("withPreview");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("settled");
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("the top, every preview there") << QRectF(0, 0, 611, 1000) << all << QList<int>({0, 1}) << true;
    QTest::newRow("the middle, every preview there") << QRectF(0, 3000, 611, 1000) << all << QList<int>({3, 4}) << true;
    QTest::newRow("no preview yet") << QRectF(0, 3000, 611, 1000) << QList<int>() << QList<int>() << true;
    QTest::newRow("one of two in view has its preview")
        << QRectF(0, 3000, 611, 1000) << QList<int>({4}) << QList<int>({4}) << true;
    QTest::newRow("previews around the view only")
        << QRectF(0, 3000, 611, 1000) << QList<int>({1, 2, 5, 6}) << QList<int>() << true;
    // The gap between pages 2 and 3 is in view, neither page is.
    QTest::newRow("only the gap between two pages") << QRectF(0, 2551, 611, 6) << all << QList<int>() << true;
    QTest::newRow("zoomed into a corner of one page") << QRectF(400, 5200, 100, 80) << all << QList<int>({6}) << true;
    QTest::newRow("moving through the middle") << QRectF(0, 3000, 611, 1000) << all << QList<int>() << false;
    QTest::newRow("beside the column") << QRectF(700, 3000, 200, 1000) << all << QList<int>() << true;
}

void TestTextReadRule::pagesToReadTextOf()
{
    QFETCH(QRectF, visible);
    QFETCH(QList<int>, withPreview);
    QFETCH(QList<int>, expected);
    QFETCH(bool, settled);
    PageImageCache images;
    for (int pageIndex = 0; pageIndex < 10; ++pageIndex) {
        PageImages& entry = images.entryFor(pageIndex);
        if (withPreview.contains(pageIndex)) {
            entry.preview = QImage(6, 8, QImage::Format_RGB32);
            entry.preview.fill(Qt::white);
        }
    }
    QCOMPARE(::pagesToReadTextOf(tenPages(), visible, images, settled), expected);
}

namespace {
// One look of the view at its pages: what it stands on at a time, or a move under way.
struct Look {
    qint64 atMs = 0;
    std::optional<QList<int>> standingOn;  // none: moving
};
}  // namespace

Q_DECLARE_METATYPE(QList<Look>)

void TestTextReadRule::restStartsAgainWhenTheViewMoves_data()
{
    QTest::addColumn<QList<Look>>("looks");
    QTest::addColumn<qint64>("since");  // −1: none
    const QList<int> twoPages{3, 4};
    QTest::newRow("standing still") << QList<Look>{{1000, twoPages}, {1400, twoPages}, {1900, twoPages}}
                                    << qint64(1000);
    QTest::newRow("another page comes into view")
        << QList<Look>{{1000, twoPages}, {1300, QList<int>{4}}, {1400, QList<int>{4}}} << qint64(1300);
    QTest::newRow("a move between two looks at the same pages")
        << QList<Look>{{1000, twoPages}, {1200, std::nullopt}, {1300, twoPages}} << qint64(1300);
    QTest::newRow("moving now") << QList<Look>{{1000, twoPages}, {1100, std::nullopt}} << qint64(-1);
    QTest::newRow("come to rest between pages")
        << QList<Look>{{1000, std::nullopt}, {1100, QList<int>()}} << qint64(1100);
}

void TestTextReadRule::restStartsAgainWhenTheViewMoves()
{
    QFETCH(QList<Look>, looks);
    QFETCH(qint64, since);
    TextReadRest rest;
    for (const Look& look : looks)
        rest.see(look.standingOn, look.atMs);
    QCOMPARE(rest.sinceMs().value_or(-1), since);
    QCOMPARE(rest.dueAtMs().value_or(-1), since < 0 ? -1 : since + TextReadRest::kRestMs);
}

void TestTextReadRule::pagesToReadTextNow_data()
{
    QTest::addColumn<QList<int>>("readable");
    QTest::addColumn<qint64>("restingSince");  // −1: moving
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("pointerPage");      // −1: the pointer is over no page
    QTest::addColumn<QList<int>>("selected");  // first and last page selected, or empty
    QTest::addColumn<bool>("assistiveTool");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> end{4998, 4999};
    const QList<int> none;
    const qint64 rest = TextReadRest::kRestMs;
    QTest::newRow("at rest after a jump, long enough")
        << end << qint64(1000) << 1000 + rest << -1 << none << false << end;
    QTest::newRow("at rest after a jump, a moment too short")
        << end << qint64(1000) << 1000 + rest - 1 << -1 << none << false << none;
    // A jump passes pages by while it moves: none of them is readable, and there is no rest.
    QTest::newRow("a jump passing through") << none << qint64(-1) << qint64(5000) << -1 << none << false << none;
    QTest::newRow("readable while the rest has been forgotten")
        << end << qint64(-1) << qint64(5000) << -1 << none << false << none;
    QTest::newRow("hover over a page in view before the rest")
        << end << qint64(1000) << qint64(1100) << 4999 << none << false << QList<int>{4999};
    // The text cursor needs the page's text, whether its preview is there or the view moves.
    QTest::newRow("hover over a page still without its preview")
        << QList<int>{4998} << qint64(1000) << qint64(1100) << 4999 << none << false << QList<int>{4999};
    QTest::newRow("hover while moving") << none << qint64(-1) << qint64(1100) << 17 << none << false << QList<int>{17};
    QTest::newRow("hover once rested, with the rest's pages")
        << QList<int>{3, 4} << qint64(1000) << 1000 + rest << 2 << none << false << QList<int>{2, 3, 4};
    QTest::newRow("everything selected") << end << qint64(1000) << qint64(1100) << -1 << QList<int>{0, 4999} << false
                                         << end;
    QTest::newRow("a selection reaching into one page in view")
        << end << qint64(1000) << qint64(1100) << -1 << QList<int>{10, 4998} << false << QList<int>{4998};
    QTest::newRow("a selection elsewhere")
        << end << qint64(1000) << qint64(1100) << -1 << QList<int>{0, 3} << false << none;
    QTest::newRow("a selection while moving")
        << none << qint64(-1) << qint64(1100) << -1 << QList<int>{0, 4999} << false << none;
    QTest::newRow("an assistive tool asks") << end << qint64(1000) << qint64(1100) << -1 << none << true << end;
    QTest::newRow("an assistive tool asks while moving")
        << none << qint64(-1) << qint64(1100) << -1 << none << true << none;
}

void TestTextReadRule::pagesToReadTextNow()
{
    QFETCH(QList<int>, readable);
    QFETCH(qint64, restingSince);
    QFETCH(qint64, now);
    QFETCH(int, pointerPage);
    QFETCH(QList<int>, selected);
    QFETCH(bool, assistiveTool);
    QFETCH(QList<int>, expected);
    TextReadDemand demand;
    demand.readable = readable;
    if (restingSince >= 0)
        demand.restingSinceMs = restingSince;
    if (pointerPage >= 0)
        demand.pointerPage = pointerPage;
    if (!selected.isEmpty())
        demand.selectedPages = std::pair{selected.first(), selected.last()};
    demand.assistiveToolAsked = assistiveTool;
    QCOMPARE(::pagesToReadTextNow(demand, now), expected);
}

QTEST_APPLESS_MAIN(TestTextReadRule)
#include "tst_text_read_rule.moc"
