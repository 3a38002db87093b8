/*
 * Checks how CurrentPageTracker chooses the current page from the part of a document in view. A
 * table gives the state before, the visible area and the state expected after;
 * decidesTheCurrentPage puts a fresh tracker into the first, evaluates once and compares the last.
 * The remaining tests cover the visible shares that pages are judged by, and an evaluation that
 * must not change the page. Page numbers count from 1 here, while lists of fractions are indexed
 * from 0.
 */
#include "document_view/model/current_page_tracker.h"
#include "document_view/model/model_test_support.h"

#include <QTest>

class TestCurrentPageTracker : public QObject {
    Q_OBJECT

private slots:
    void fractionsDownTheColumn();
    void decidesTheCurrentPage_data();
    void decidesTheCurrentPage();
    void sizeOrLayoutChangeLeavesTheCurrentPage();
};

namespace {
// Table cells hold plain ints, so "none" needs a number that no row uses as a page. 0 would not
// do: it is a go-to target in one row.
std::optional<int> optionalPage(int page)
{
    return page == kNoPage ? std::nullopt : std::optional<int>(page);
}

// The reverse of optionalPage, so that an empty result compares equal to a kNoPage cell.
int pageOrNone(std::optional<int> page)
{
    return page.value_or(kNoPage);
}

// A document column 611 units wide: the visible area from `top` down by `height`.
QRectF band(double top, double height)
{
    // Starting at x 0 and 611 wide, it covers the full width of the ten-page column, so only the
    // vertical extent matters.
    return QRectF(0, top, 611, height);
}

// Three 2000 × 500 pages make a document wider than tall; they still follow each other down the column
// (page k spans 8 + 508 (k − 1) down by 500).
DocumentLayout threeWidePages()
{
    // The document is 2016 wide and 8 + 3 · 508 = 1532 high.
    return uniformLayout(3, QSizeF(2000, 500));
}
}  // namespace

void TestCurrentPageTracker::fractionsDownTheColumn()
{
    const DocumentLayout ten = tenPortraitPages();
    // The area runs from 1279 to 2129. Page 2 ends at 1700 and page 3 starts at 1708, so each
    // shows 421 of its 842 units.
    const QList<double> fractions = visibleFractions(ten, band(1279, 850));
    QCOMPARE(fractions.size(), 10);
    QCOMPARE(fractions[0], 0.0);
    QCOMPARE(fractions[1], 421.0 / 842);
    QCOMPARE(fractions[2], 421.0 / 842);
    QCOMPARE(fractions[3], 0.0);

    // A document wider than tall is judged down the column too: only the page in view counts.
    const QList<double> wide = visibleFractions(threeWidePages(), QRectF(1008, 1100, 500, 400));
    // The area runs from 1100 to 1500, inside page 3 (1024 to 1524): 400 of 500 units show.
    QCOMPARE(wide, (QList<double>{0.0, 0.0, 0.8}));
}

void TestCurrentPageTracker::decidesTheCurrentPage_data()
{
    QTest::addColumn<DocumentLayout>("layout");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("goToTarget");
    QTest::addColumn<bool>("positionModeBefore");
    QTest::addColumn<bool>("moveRunning");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("goToTargetAfter");
    QTest::addColumn<bool>("positionModeAfter");

    const DocumentLayout ten = tenPortraitPages();
    // Pages of the ten-page document: page k spans 8 + 850 (k − 1) down by 842.

    QTest::newRow("nothing visible, no current page: page 1")
        << ten << band(0, 5) << kNoPage << kNoPage << false << false << 1 << kNoPage << false;
    // 851 to 857 lies inside the gap between pages 1 and 2, which runs from 850 to 858.
    QTest::newRow("nothing visible keeps the current page and the flag")
        << ten << band(851, 6) << 4 << kNoPage << true << false << 4 << kNoPage << true;
    // From 400 to 1300, page 1 shows 450 units and page 2 shows 442.
    QTest::newRow("no current page: the largest share")
        << ten << band(400, 900) << kNoPage << kNoPage << false << false << 1 << kNoPage << false;
    // From 429 to 1279, both pages show 421 units.
    QTest::newRow("no current page: equal shares go to the later page")
        << ten << band(429, 850) << kNoPage << kNoPage << false << false << 2 << kNoPage << false;
    QTest::newRow("current page fully visible stays")
        << ten << band(3300, 1000) << 5 << kNoPage << false << false << 5 << kNoPage << false;
    // Page 2 is fully visible as well, so being current and in full view does not hold against
    // page 1. The next row but one shows the same for the last page.
    QTest::newRow("page 1 fully visible takes over from the current page")
        << ten << band(0, 1720) << 2 << kNoPage << false << false << 1 << kNoPage << false;
    QTest::newRow("page 1 fully visible and current: stays")
        << ten << band(0, 1720) << 1 << kNoPage << false << false << 1 << kNoPage << false;
    QTest::newRow("last page fully visible takes over from the current page")
        << ten << band(6800, 1708) << 9 << kNoPage << false << false << 10 << kNoPage << false;
    // From 1200 to 2000, page 2 shows 500 units and the current page 3 shows 292.
    QTest::newRow("scan: the largest share wins")
        << ten << band(1200, 800) << 3 << kNoPage << false << false << 2 << kNoPage << false;
    // Pages 2 and 3 both show 421 units here and in the next row; the distance to the current page
    // settles it. From page 5 that is page 3, from page 1 it is page 2.
    QTest::newRow("scan: an equal share nearer the current page takes over")
        << ten << band(1279, 850) << 5 << kNoPage << false << false << 3 << kNoPage << false;
    QTest::newRow("scan: an equal share farther from the current page does not")
        << ten << band(1279, 850) << 1 << kNoPage << false << false << 2 << kNoPage << false;
    // Page 3 shows 421 of 842 units, exactly half, so the limit itself counts as enough.
    QTest::newRow("go-to target at least half visible wins")
        << ten << band(2129, 800) << 2 << 3 << false << false << 3 << 3 << false;
    // Page 5 starts at 3408, far below this area. The running move may still bring it into view;
    // the next row differs just in having no move.
    QTest::newRow("go-to target out of view during a move: kept, page by scan")
        << ten << band(1200, 800) << 3 << 5 << false << true << 2 << 5 << false;
    QTest::newRow("go-to target out of view with no move: forgotten")
        << ten << band(1200, 800) << 3 << 5 << false << false << 2 << kNoPage << false;
    QTest::newRow("go-to target before page 1 is forgotten once the move is over")
        << ten << band(0, 800) << 1 << 0 << false << false << 1 << kNoPage << false;
    // Pages 6, 7 and 8 are fully visible. The area's top is at 4000 of the 8508 − 3000 = 5508
    // units it can travel, about 73 % of the way, which gives page 8 of 10.
    QTest::newRow("three pages fully visible: position mode by scroll position")
        << ten << band(4000, 3000) << 6 << kNoPage << false << false << 8 << kNoPage << true;
    // Pages 6 and 7 fill this area. With the mode already on, the position 4250 of 6800 decides
    // and gives page 7; the next row has the mode off, and the current page 6 stays.
    QTest::newRow("position mode stays on with two pages fully visible")
        << ten << band(4250, 1708) << 6 << kNoPage << true << false << 7 << kNoPage << true;
    QTest::newRow("two pages fully visible do not switch position mode on")
        << ten << band(4250, 1708) << 6 << kNoPage << false << false << 6 << kNoPage << false;
    // Page 3 alone is fully visible; pages 2 and 4 show in part.
    QTest::newRow("one page fully visible switches position mode off")
        << ten << band(1000, 1700) << 3 << kNoPage << true << false << 3 << kNoPage << false;
    QTest::newRow("wide pages: only page 3 in view, judged down the column")
        << threeWidePages() << QRectF(1016, 1100, 500, 400) << 1 << kNoPage << false << false << 3 << kNoPage << false;
    // Pages 1 and 2 are fully visible and page 3 shows 76 units, so position mode stays off.
    QTest::newRow("wide pages: their widths do not count as overlapping")
        << threeWidePages() << QRectF(0, 0, 2016, 1100) << 1 << kNoPage << false << false << 1 << kNoPage << false;
}

void TestCurrentPageTracker::decidesTheCurrentPage()
{
    QFETCH(DocumentLayout, layout);
    QFETCH(QRectF, visible);
    QFETCH(int, current);
    QFETCH(int, goToTarget);
    QFETCH(bool, positionModeBefore);
    QFETCH(bool, moveRunning);
    QFETCH(int, page);
    QFETCH(int, goToTargetAfter);
    QFETCH(bool, positionModeAfter);

    CurrentPageTracker tracker;
    if (positionModeBefore) {
        // Seeing the whole document at once switches position mode on.
        tracker.evaluate(layout, QRectF(QPointF(0, 0), layout.documentSize()), false);
        QVERIFY(tracker.positionMode());
    }
    // The current page is set after position mode, since the evaluation that switches the mode on
    // also chooses a page. The comparison below confirms that the starting state is the row's.
    const std::optional<int> before = optionalPage(current);
    if (before)
        tracker.setCurrentPage(*before);
    QCOMPARE(tracker.currentPage(), before);
    tracker.setGoToTarget(optionalPage(goToTarget));

    const bool changed = tracker.evaluate(layout, visible, moveRunning);
    QCOMPARE(pageOrNone(tracker.currentPage()), page);
    // The return value tells whether the page differs from the one before; going from none to a
    // page counts as a change.
    QCOMPARE(changed, pageOrNone(before) != page);
    QCOMPARE(pageOrNone(tracker.goToTarget()), goToTargetAfter);
    QCOMPARE(tracker.positionMode(), positionModeAfter);
}

void TestCurrentPageTracker::sizeOrLayoutChangeLeavesTheCurrentPage()
{
    const DocumentLayout ten = tenPortraitPages();
    CurrentPageTracker tracker;
    tracker.setCurrentPage(1);
    tracker.setGoToTarget(2);

    // The last argument false keeps page 1, although page 5 fills most of the area from 3400 to
    // 4200. The go-to target is still dealt with: page 2 is out of view and no move runs, so it is
    // forgotten.
    QVERIFY(!tracker.evaluate(ten, band(3400, 800), false, false));
    QCOMPARE(tracker.currentPage(), 1);
    QVERIFY(!tracker.goToTarget());

    // The same area without that argument moves on to page 5.
    QVERIFY(tracker.evaluate(ten, band(3400, 800), false));
    QCOMPARE(tracker.currentPage(), 5);
    // Setting the page that is already current reports no change.
    QVERIFY(!tracker.setCurrentPage(5));
    QVERIFY(tracker.setCurrentPage(6));
}

// Supplies main() without creating an application object. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_APPLESS_MAIN(TestCurrentPageTracker)
#include "tst_current_page_tracker.moc"
