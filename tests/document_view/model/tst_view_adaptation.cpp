/*
 * Checks that the reader's place and zoom survive a change of view size or of page sizes. A row
 * holds the old and new layouts and view sizes with the transform before the change; the test
 * derives both minimum zooms through ZoomMetrics, passes everything to adaptToChange and compares
 * the zoom and the top-left corner of the new visible area. Corners are in document units and may
 * be negative, which means that the view begins left of the document.
 */
#include "document_view/model/adaptation.h"
#include "document_view/model/model_test_support.h"
#include "document_view/model/zoom_metrics.h"

#include <QTest>

class TestViewAdaptation : public QObject {
    Q_OBJECT

private slots:
    void keepsThePlaceAcrossChanges_data();
    void keepsThePlaceAcrossChanges();
};

namespace {
// Fitting a whole page with its margins, 611 × 858, takes the smaller of the width and height
// ratios. In 1000 × 800 the height decides (0.932 against 1.637); in 500 × 800 the width does
// (0.818 against 0.932).
const double kTenPagesMinimum = 800.0 / 858;
const double kSidebarMinimum = 500.0 / 611;

// Three pages whose sizes are not all known yet: the second one stands in with the first page's size.
DocumentLayout threePagesGuessed()
{
    return DocumentLayout({{kPortraitA4, true}, {QSizeF(), false}, {QSizeF(), false}});
}

// The same three pages once the second page turned out to be 1190 × 1684: it starts at 858 and
// the column is 1206 wide; the third page moves to 2550.
DocumentLayout threePagesKnown()
{
    return DocumentLayout({{kPortraitA4, true}, {QSizeF(1190, 1684), true}, {kPortraitA4, true}});
}
}  // namespace

void TestViewAdaptation::keepsThePlaceAcrossChanges_data()
{
    QTest::addColumn<DocumentLayout>("oldLayout");
    QTest::addColumn<DocumentLayout>("newLayout");
    QTest::addColumn<QSizeF>("oldViewSize");
    QTest::addColumn<QSizeF>("newViewSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("topLeft");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<double>("adaptedZoom");
    QTest::addColumn<QPointF>("adaptedTopLeft");
    QTest::addColumn<bool>("layoutChanged");

    const DocumentLayout ten = tenPortraitPages();
    const QSizeF withSidebar(500, 800);
    // At the minimum zoom the view is about 1072.5 units wide, so a centred document leaves 230.75
    // units on either side and the corner sits at x -230.75.
    const double centredAtMinimum = -(1000 / kTenPagesMinimum - 611) / 2;

    // The old zoom of 0.932 would still be allowed in the narrower view, but a view standing at
    // the minimum is expected to follow it down to 0.818.
    QTest::newRow("sidebar shown at the minimum zoom: the new minimum")
        << ten << ten << kExampleView << withSidebar << kTenPagesMinimum << QPointF(centredAtMinimum, 3000) << 4
        << kSidebarMinimum << QPointF(0, 3000) << false;
    QTest::newRow("sidebar shown above the minimum: zoom and top-left content stay")
        << ten << ten << kExampleView << withSidebar << 2.0 << QPointF(100, 3000) << 4 << 2.0 << QPointF(100, 3000)
        << false;
    QTest::newRow("sidebar hidden at the minimum zoom: the new minimum")
        << ten << ten << withSidebar << kExampleView << kSidebarMinimum << QPointF(0, 3000) << 4 << kTenPagesMinimum
        << QPointF(centredAtMinimum, 3000) << false;
    // The start of 0.5 lies below even the old minimum; the result is 900 / 858, about 1.049, and
    // x is centred afresh for that zoom.
    QTest::newRow("zoom below the new minimum is raised to it")
        << ten << ten << kExampleView << QSizeF(1000, 900) << 0.5 << QPointF(-694.5, 3000) << 4 << 900.0 / 858
        << QPointF(-(1000 / (900.0 / 858) - 611) / 2, 3000) << false;
    // At zoom 2 the view grows from 400 to 600 units in height, so the last possible top moves
    // from 8108 to 8508 - 600 = 7908.
    QTest::newRow("a taller view at the end of the document is clamped")
        << ten << ten << kExampleView << QSizeF(1000, 1200) << 2.0 << QPointF(50, 8108) << 10 << 2.0
        << QPointF(50, 7908) << false;
    // The corner is a quarter down page 2: 858 + 0.25 × 842 = 1068.5. The page becomes 1684 tall,
    // so the same quarter is at 1279. The new column is wider than the view, which ends the
    // centring and puts x at 0.
    QTest::newRow("page size arrives: the same place of the current page stays at the top-left")
        << threePagesGuessed() << threePagesKnown() << kExampleView << kExampleView << 1.0 << QPointF(-194.5, 1068.5)
        << 2 << 1.0 << QPointF(0, 858 + 0.25 * 1684) << true;
    QTest::newRow("corner on the page before the current one: that page anchors it")
        << threePagesGuessed() << threePagesKnown() << kExampleView << kExampleView << 1.0 << QPointF(-194.5, 1068.5)
        << 3 << 1.0 << QPointF(0, 858 + 0.25 * 1684) << true;
    // Page 1 ends at 850 and page 2 starts at 858, so 853 is on neither. It is 5 units above page
    // 2, and that distance doubles with the page's height to 10.
    QTest::newRow("corner in the gap between pages: the current page anchors it")
        << threePagesGuessed() << threePagesKnown() << kExampleView << kExampleView << 1.0 << QPointF(-194.5, 853) << 2
        << 1.0 << QPointF(0, 858 - 10) << true;
    // The pages start at x 8, about 1202 px from the corner, so page 2 is passed over despite
    // matching in height. Page 3 starts at 1708 before and 2550 after with unchanged height, which
    // keeps the corner 639.5 units above it, at 1910.5.
    QTest::newRow("page more than 500 px to the right of the corner: the current page anchors it")
        << threePagesGuessed() << threePagesKnown() << QSizeF(3000, 800) << QSizeF(3000, 800) << 1.0
        << QPointF(-1194.5, 1068.5) << 3 << 1.0 << QPointF(-897, 2550 - (1708 - 1068.5)) << true;
}

void TestViewAdaptation::keepsThePlaceAcrossChanges()
{
    QFETCH(DocumentLayout, oldLayout);
    QFETCH(DocumentLayout, newLayout);
    QFETCH(QSizeF, oldViewSize);
    QFETCH(QSizeF, newViewSize);
    QFETCH(double, zoom);
    QFETCH(QPointF, topLeft);
    QFETCH(int, currentPage);
    QFETCH(double, adaptedZoom);
    QFETCH(QPointF, adaptedTopLeft);
    QFETCH(bool, layoutChanged);

    AdaptationInput input;
    input.oldLayout = oldLayout;
    input.newLayout = newLayout;
    input.oldViewSize = oldViewSize;
    input.newViewSize = newViewSize;
    // The offset is the negated corner in pixels: (100, 3000) at zoom 2 becomes (-200, -6000).
    input.transform = ViewTransform(zoom, -topLeft * zoom);
    // Each minimum must be computed from the layout and view size of its own side of the change,
    // or the rows that start at the minimum would not be recognisable as such.
    input.oldMinimumZoom = ZoomMetrics::compute(oldLayout, oldViewSize, currentPage).minimumZoom();
    input.newMinimumZoom = ZoomMetrics::compute(newLayout, newViewSize, currentPage).minimumZoom();
    input.currentPage = currentPage;

    const AdaptationResult result = adaptToChange(input);
    QCOMPARE(result.layoutChanged, layoutChanged);
    COMPARE_ZOOM(result.transform.zoom(), adaptedZoom);
    // The corner is read back with the new view size, since that is the view the adapted transform
    // is meant for.
    const QPointF shownTopLeft = result.transform.visibleArea(newViewSize).topLeft();
    COMPARE_POSITION(shownTopLeft.x(), adaptedTopLeft.x());
    COMPARE_POSITION(shownTopLeft.y(), adaptedTopLeft.y());
}

QTEST_APPLESS_MAIN(TestViewAdaptation)
#include "tst_view_adaptation.moc"
