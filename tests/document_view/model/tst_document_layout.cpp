/*
 * Checks how DocumentLayout stacks pages in one centred column and answers questions about it. The
 * placement table gives page sizes and the rectangles expected from them; the other tables use
 * fixed layouts and look up the pages beside an area or at a point. Page indexes count from 0. The
 * expected numbers rest on an 8-unit margin around the column and an 8-unit gap between pages.
 */
#include "document_view/model/document_layout.h"
#include "document_view/model/model_test_support.h"

#include <QTest>
#include <cmath>

class TestDocumentLayout : public QObject {
    Q_OBJECT

private slots:
    void placesPagesInACentredColumn_data();
    void placesPagesInACentredColumn();
    void pageRectOutsideTheDocumentIsEmpty();
    void pagesAlongsideAnArea_data();
    void pagesAlongsideAnArea();
    void pageAtAPoint_data();
    void pageAtAPoint();
    void pageAtNeedsPages();
};

using PageList = QList<PageSizeEntry>;
using RectList = QList<QRectF>;

void TestDocumentLayout::placesPagesInACentredColumn_data()
{
    QTest::addColumn<PageList>("pages");
    QTest::addColumn<QSizeF>("documentSize");
    QTest::addColumn<RectList>("rects");

    // A width that is not a number stands in for a broken page size in the last row.
    const double nan = std::nan("");

    // The height is 8 plus, for each page, its height and 8 more, so without pages 8 remains. The
    // width is the widest page, here none, plus 16.
    QTest::newRow("no pages") << PageList{} << QSizeF(16, 8) << RectList{};
    QTest::newRow("one landscape page") << PageList{{kLandscapeA4, true}} << QSizeF(858, 611)
                                        << RectList{QRectF(8, 8, 842, 595)};
    PageList ten;
    RectList tenRects;
    for (int i = 0; i < 10; ++i) {
        ten.append({kPortraitA4, true});
        tenRects.append(QRectF(8, 8 + 850 * i, 595, 842));
    }
    QTest::newRow("ten portrait pages") << ten << QSizeF(611, 8508) << tenRects;
    // The column is 842 wide, so the portrait page starts at 8 + (842 − 595) / 2 = 131.5.
    QTest::newRow("narrower page is centred in the widest page's column")
        << PageList{{kPortraitA4, true}, {kLandscapeA4, true}} << QSizeF(858, 1461)
        << RectList{QRectF(131.5, 8, 595, 842), QRectF(8, 858, 842, 595)};
    // Three pages of 842 give 8 + 3 · 850 = 2558; neither guessed size changes the width or the
    // height.
    QTest::newRow("unknown sizes take the first page's, even when a guess is given")
        << PageList{{kPortraitA4, true}, {QSizeF(300, 300), false}, {QSizeF(2000, 500), false}} << QSizeF(611, 2558)
        << RectList{QRectF(8, 8, 595, 842), QRectF(8, 858, 595, 842), QRectF(8, 1708, 595, 842)};
    // Just the unusable dimension becomes 0, and the heights 50 and 20 still take up room: the
    // tops are 8, 8 + 50 + 8 = 66 and 66 + 20 + 8 = 94. A page of no width sits at the column's
    // middle, 58.
    QTest::newRow("unusable sizes count as empty pages")
        << PageList{{QSizeF(-10, 50), true}, {QSizeF(nan, 20), true}, {QSizeF(100, 100), true}} << QSizeF(116, 202)
        << RectList{QRectF(58, 8, 0, 50), QRectF(58, 66, 0, 20), QRectF(8, 94, 100, 100)};
}

void TestDocumentLayout::placesPagesInACentredColumn()
{
    QFETCH(PageList, pages);
    QFETCH(QSizeF, documentSize);
    QFETCH(RectList, rects);

    const DocumentLayout layout(pages);
    QCOMPARE(layout.documentSize(), documentSize);
    // Must hold before the loop, which takes its range from the expected list.
    QCOMPARE(layout.pageCount(), rects.size());
    for (int i = 0; i < rects.size(); ++i)
        QCOMPARE(layout.pageRect(i), rects[i]);
}

void TestDocumentLayout::pagesAlongsideAnArea_data()
{
    // Ten portrait pages: page k (0-based) spans 8 + 850 k down by 842.
    QTest::addColumn<QRectF>("area");
    // The span is half-open: `end` is one past the last page, and equal values mean no page.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    // The area ends at 8, where page 1 starts; touching an edge is not enough.
    QTest::newRow("the top margin only") << QRectF(0, 0, 611, 8) << 0 << 0;
    QTest::newRow("inside page 1") << QRectF(0, 100, 611, 50) << 0 << 1;
    // An empty span still says where the area lies: its value is the index of the page that
    // follows, or the page count below the last page.
    QTest::newRow("the gap between pages 1 and 2") << QRectF(0, 850.5, 611, 7) << 1 << 1;
    // 900 to 2700 meets the pages at 858, 1708 and 2558, which are indexes 1 to 3.
    QTest::newRow("from page 2 into page 4") << QRectF(300, 900, 10, 1800) << 1 << 4;
    QTest::newRow("all of it, and more") << QRectF(-50, -100, 700, 9000) << 0 << 10;
    QTest::newRow("below the last page") << QRectF(0, 8600, 611, 100) << 10 << 10;
}

void TestDocumentLayout::pagesAlongsideAnArea()
{
    QFETCH(QRectF, area);
    QFETCH(int, first);
    QFETCH(int, end);
    const DocumentLayout layout = tenPortraitPages();
    const DocumentLayout::PageSpan span = layout.pagesAlongside(area);
    QCOMPARE(span.first, first);
    QCOMPARE(span.end, end);
    // The same as looking at every page.
    for (int i = 0; i < layout.pageCount(); ++i) {
        // QRectF's bottom() is top plus height, so these strict comparisons leave out pages that
        // merely touch the area. The horizontal extent plays no part.
        const QRectF page = layout.pageRect(i);
        const bool meets = page.bottom() > area.top() && page.top() < area.bottom();
        QCOMPARE(meets, i >= first && i < end);
    }
}

void TestDocumentLayout::pageAtAPoint_data()
{
    // A narrow page between two wide ones: page k spans 8 + 850 k down by 842; the wide pages
    // span x 8..603, the narrow one x 158..453.
    QTest::addColumn<QPointF>("point");
    // With it set, a point outside the pages still gets the closest one; without it, the page must
    // lie within the slop of 3 units.
    QTest::addColumn<bool>("nearest");
    QTest::addColumn<int>("page");  // -1: none
    QTest::newRow("inside page 1") << QPointF(300, 100) << false << 0;
    QTest::newRow("inside page 3") << QPointF(300, 1800) << false << 2;
    // 852 is 2 units past page 1's bottom at 850.
    QTest::newRow("just past page 1's edge, within the slop") << QPointF(300, 852) << false << 0;
    // 854 is 4 units from both pages, more than the slop. The same point with `nearest` set is a
    // tie and goes to the earlier page.
    QTest::newRow("in the gap, out of the slop") << QPointF(300, 854) << false << -1;
    QTest::newRow("in the gap, nearer page 2") << QPointF(300, 856) << true << 1;
    QTest::newRow("in the gap, nearer page 1") << QPointF(300, 853) << true << 0;
    QTest::newRow("in the middle of the gap: the earlier page") << QPointF(300, 854) << true << 0;
    // The narrow page starts at x 158, 98 units to the right of this point, although the point is
    // level with it.
    QTest::newRow("beside the narrow page") << QPointF(60, 1200) << false << -1;
    // 98 units to the narrow page against 350 up to the first page's bottom and 508 down to the
    // last page's top.
    QTest::newRow("beside the narrow page, nearest") << QPointF(60, 1200) << true << 1;
    QTest::newRow("above the first page") << QPointF(300, -400) << true << 0;
    QTest::newRow("below the last page") << QPointF(300, 9000) << true << 2;
    QTest::newRow("below the last page, not nearest") << QPointF(300, 9000) << false << -1;
}

void TestDocumentLayout::pageAtAPoint()
{
    QFETCH(QPointF, point);
    QFETCH(bool, nearest);
    QFETCH(int, page);
    const DocumentLayout layout(PageList{{QSizeF(595, 842), true}, {QSizeF(295, 842), true}, {QSizeF(595, 842), true}});
    const double slop = 3;
    const std::optional<int> found = layout.pageAt(point, slop, nearest);
    // Indexes start at 0, so -1 cannot be mistaken for a found page.
    QCOMPARE(found.value_or(-1), page);
}

void TestDocumentLayout::pageAtNeedsPages()
{
    // Even a search for the nearest page finds nothing in an empty layout.
    QVERIFY(!DocumentLayout().pageAt(QPointF(4, 4), 3, true));
}

void TestDocumentLayout::pageRectOutsideTheDocumentIsEmpty()
{
    const DocumentLayout layout = tenPortraitPages();
    // One before the first index and one past the last give a null rectangle rather than an
    // out-of-range access.
    QVERIFY(layout.pageRect(-1).isNull());
    QVERIFY(layout.pageRect(10).isNull());
    QVERIFY(!DocumentLayout().isValidPageIndex(0));
    QCOMPARE(DocumentLayout().documentSize(), QSizeF(16, 8));
}

QTEST_APPLESS_MAIN(TestDocumentLayout)
#include "tst_document_layout.moc"
