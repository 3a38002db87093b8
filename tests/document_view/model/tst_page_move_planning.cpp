/*
 * Checks where the document view ends up after a jump to a page and after a zoom to a requested
 * centre. Table rows give a layout, a starting transform and a request; the test slots build the
 * start, call planPageMove or zoomMoveTarget, and compare the resulting transform by projecting a
 * document point to the screen or by reading its offset. The expected numbers rest on a view of
 * 1000 × 800 px and a ten-page column of 611 × 8508 units. QTest runs a slot named X_data before X
 * and then calls X once per row.
 */
#include "document_view/model/model_test_support.h"
#include "document_view/model/page_move.h"
#include "document_view/model/zoom_move.h"

#include <QTest>

class TestPageMovePlanning : public QObject {
    Q_OBJECT

private slots:
    void pageMovesEndWhereThePageShows_data();
    void pageMovesEndWhereThePageShows();
    void pageMoveNeedsPagesAndAView();
    void zoomMovesPlaceTheCentre_data();
    void zoomMovesPlaceTheCentre();
};

// Lets the enum be stored in a QTest data column and fetched again with QFETCH.
Q_DECLARE_METATYPE(PageAnchor)

namespace {
const double kCover = 1000.0 / 611;
// Stands for "no anchor given" in an int column, so it must differ from the int value of both
// PageAnchor entries.
constexpr int kNoAnchor = -1;

// The transform at `zoom` whose visible area starts at `top` with the document centred sideways (clamped).
ViewTransform startingAt(const DocumentLayout& layout, double zoom, double top)
{
    // Screen position is document position × zoom + offset, so top 3000 at zoom 2 needs a y offset
    // of -6000. The x offset of 0 is only a starting value: at zoom 0.5 the document is 305.5 px
    // wide and clamping moves it to 347.25. Where the document is wider than the view, 0 is
    // already in range and stays.
    return clampTransform(ViewTransform(zoom, QPointF(0, -top * zoom)), layout.documentSize(), kExampleView);
}
}  // namespace

void TestPageMovePlanning::pageMovesEndWhereThePageShows_data()
{
    QTest::addColumn<DocumentLayout>("layout");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("startTop");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("givenAnchor");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("goToTarget");
    QTest::addColumn<PageAnchor>("anchor");
    QTest::addColumn<double>("targetZoom");
    // A document point and the screen position it ends at.
    QTest::addColumn<QPointF>("documentPoint");
    QTest::addColumn<QPointF>("screenPoint");

    // Page n takes up 858 units with its margins and starts at 850 × (n - 1), because neighbours
    // share an 8-unit margin. Page 5 therefore starts at 3400 and page 10 at 7650, ending at 8508.
    const DocumentLayout ten = tenPortraitPages();
    const DocumentLayout landscape = oneLandscapePage();
    // At this zoom the 858-unit width fills the view, while the height of 611 units takes about
    // 712 px and leaves room above and below.
    const double landscapeFit = 1000.0 / 858;

    QTest::newRow("page 1: its top margin at the view's top")
        << ten << kCover << 3000.0 << 1 << kNoAnchor << 1 << 1 << PageAnchor::Top << kCover << QPointF(0, 0)
        << QPointF(0, 0);
    QTest::newRow("tall page 5: its top margin at the view's top")
        << ten << kCover << 0.0 << 5 << kNoAnchor << 5 << 5 << PageAnchor::Top << kCover << QPointF(0, 3400)
        << QPointF(0, 0);
    // Without a given anchor the last page is expected at its bottom edge, unlike page 5 above,
    // although its top would also be reachable.
    QTest::newRow("page 10: its bottom margin at the view's bottom")
        << ten << kCover << 0.0 << 10 << kNoAnchor << 10 << 10 << PageAnchor::Bottom << kCover << QPointF(0, 8508)
        << QPointF(0, 800);
    QTest::newRow("page 5 at zoom 3.2733 zooms out and ends 200 px lower")
        << ten << 2 * kCover << 0.0 << 5 << kNoAnchor << 5 << 5 << PageAnchor::Top << kCover << QPointF(0, 3400)
        << QPointF(0, 200);
    // At 0.5 the page is 429 px tall, less than the view's 800, so its middle, 3400 + 429 = 3829,
    // goes to the view's centre.
    QTest::newRow("short page 5 ends centred with its neighbours showing")
        << ten << 0.5 << 0.0 << 5 << kNoAnchor << 5 << 5 << PageAnchor::Top << 0.5 << QPointF(305.5, 3829)
        << QPointF(500, 400);
    // Centring page 1 would leave 400 - 214.5 = 185.5 px empty above the document; clamping
    // removes that, so the top ends at y 0.
    QTest::newRow("short page 1 stays at the top of the document")
        << ten << 0.5 << 2000.0 << 1 << kNoAnchor << 1 << 1 << PageAnchor::Top << 0.5 << QPointF(305.5, 0)
        << QPointF(500, 0);
    // The two ends are treated differently: a number below 1 shows page 1 but goToTarget keeps it
    // (0 or -3), whereas 12 of 10 is reduced to 10 in both values.
    QTest::newRow("below 1: page 1, target keeps the number asked for")
        << ten << kCover << 900.0 << 0 << kNoAnchor << 1 << 0 << PageAnchor::Top << kCover << QPointF(0, 0)
        << QPointF(0, 0);
    QTest::newRow("far below 1") << ten << kCover << 900.0 << -3 << kNoAnchor << 1 << -3 << PageAnchor::Top << kCover
                                 << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("past the end: last page at the bottom, target is the last page")
        << ten << kCover << 0.0 << 12 << kNoAnchor << 10 << 10 << PageAnchor::Bottom << kCover << QPointF(0, 8508)
        << QPointF(0, 800);
    QTest::newRow("given top anchor on the last page: its top margin at the top")
        << ten << kCover << 0.0 << 10 << int(PageAnchor::Top) << 10 << 10 << PageAnchor::Top << kCover
        << QPointF(0, 7650) << QPointF(0, 0);
    QTest::newRow("given bottom anchor on a middle page: its bottom margin at the bottom")
        << ten << kCover << 0.0 << 4 << int(PageAnchor::Bottom) << 4 << 4 << PageAnchor::Bottom << kCover
        << QPointF(0, 3408) << QPointF(0, 800);
    // The page would still fit at 800 / 858, about 0.93, yet the expected zoom remains 0.5.
    QTest::newRow("given anchor at a low zoom: the page would fit larger, but a page move never zooms in")
        << ten << 0.5 << 0.0 << 5 << int(PageAnchor::Top) << 5 << 5 << PageAnchor::Top << 0.5 << QPointF(305.5, 3829)
        << QPointF(500, 400);
    QTest::newRow("first display of a landscape page: zoomed out to fit, centred")
        << landscape << 800.0 / 611 << 0.0 << 1 << kNoAnchor << 1 << 1 << PageAnchor::Top << landscapeFit
        << QPointF(429, 305.5) << QPointF(500, 400);
    // Page 2 does not exist, so the plan falls back to page 1. The spare height of about 88 px
    // then lies wholly above the page, where the row before splits it evenly.
    QTest::newRow("single page, next page: bottom anchor puts the page at the bottom")
        << landscape << landscapeFit << 0.0 << 2 << kNoAnchor << 1 << 1 << PageAnchor::Bottom << landscapeFit
        << QPointF(429, 611) << QPointF(500, 800);
}

void TestPageMovePlanning::pageMovesEndWhereThePageShows()
{
    QFETCH(DocumentLayout, layout);
    QFETCH(double, zoom);
    QFETCH(double, startTop);
    QFETCH(int, requested);
    QFETCH(int, givenAnchor);
    QFETCH(int, page);
    QFETCH(int, goToTarget);
    QFETCH(PageAnchor, anchor);
    QFETCH(double, targetZoom);
    QFETCH(QPointF, documentPoint);
    QFETCH(QPointF, screenPoint);

    const ViewTransform start = startingAt(layout, zoom, startTop);
    // These margins belong to the zoom before the move, not to the plan's target zoom.
    const BoundaryMargins margins = boundaryMargins(layout.documentSize(), kExampleView, zoom);
    const std::optional<PageAnchor> given =
        givenAnchor == kNoAnchor ? std::nullopt : std::optional<PageAnchor>(PageAnchor(givenAnchor));
    const std::optional<PageMovePlan> plan = planPageMove(layout, kExampleView, start, margins, requested, given);
    QVERIFY(plan);
    QCOMPARE(plan->pageNumber, page);
    QCOMPARE(plan->goToTarget, goToTarget);
    QCOMPARE(plan->anchor, anchor);
    COMPARE_ZOOM(plan->target.zoom(), targetZoom);
    const QPointF shownAt = plan->target.toScreen(documentPoint);
    COMPARE_POSITION(shownAt.y(), screenPoint.y());
    // A screen x of 0 means that the row makes no statement about the sideways position, so a row
    // cannot use this column to demand x 0.
    if (screenPoint.x() != 0)
        COMPARE_POSITION(shownAt.x(), screenPoint.x());
    // Whatever the page, the target lies within the clamped range.
    QCOMPARE(clampTransform(plan->target, layout.documentSize(), kExampleView, anchor), plan->target);
}

void TestPageMovePlanning::pageMoveNeedsPagesAndAView()
{
    const ViewTransform start(1.0, QPointF());
    // One input is unusable in each call: a layout without pages, an empty view, and a zoom of 0.
    // The answer must be an empty optional rather than a transform.
    QVERIFY(!planPageMove(DocumentLayout(), kExampleView, start, {}, 1));
    QVERIFY(!planPageMove(tenPortraitPages(), QSizeF(0, 0), start, {}, 1));
    QVERIFY(!planPageMove(tenPortraitPages(), kExampleView, ViewTransform(0.0, QPointF()), {}, 1));
}

void TestPageMovePlanning::zoomMovesPlaceTheCentre_data()
{
    QTest::addColumn<QPointF>("requestedCentre");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("offset");

    QTest::newRow("origin at 1.0: top of page 1 at the top, centred sideways")
        << QPointF(0, 0) << 1.0 << QPointF(194.5, 0);
    QTest::newRow("origin at the cover zoom") << QPointF(0, 0) << kCover << QPointF(0, 0);
    // 500 - 300 × 2 = -100 lies inside the sideways range of -222 to 0, so clamping leaves the
    // requested centre alone.
    QTest::newRow("a point in the middle goes to the view centre")
        << QPointF(300, 4000) << 2.0 << QPointF(500 - 600, 400 - 8000);
    // The whole document is about 31 × 425 px here, so its own middle (305.5, 4254) lands at the
    // view's centre and the requested origin has no effect.
    QTest::newRow("below the minimum zoom is allowed")
        << QPointF(0, 0) << 0.05 << QPointF(500 - 305.5 * 0.05, 400 - 4254 * 0.05);
    // Centring y 9000 would need an offset of 400 - 18000 = -17600; the lowest allowed one is 800
    // - 17016 = -16216.
    QTest::newRow("the end of the document stays at the bottom")
        << QPointF(305.5, 9000) << 2.0 << QPointF(500 - 611, 800 - 8508 * 2);
}

void TestPageMovePlanning::zoomMovesPlaceTheCentre()
{
    QFETCH(QPointF, requestedCentre);
    QFETCH(double, zoom);
    QFETCH(QPointF, offset);

    const ViewTransform target = zoomMoveTarget(requestedCentre, zoom, tenPortraitPages().documentSize(), kExampleView);
    QCOMPARE(target.zoom(), zoom);
    COMPARE_POSITION(target.offset().x(), offset.x());
    COMPARE_POSITION(target.offset().y(), offset.y());

    // A step about the centre keeps the document point at the view's centre where clamping allows.
    const ViewTransform start = ViewTransform::centredOn(QPointF(305.5, 4000), kCover, kExampleView);
    // This part uses no row data and repeats identically for every row. At the doubled zoom about
    // 244 units are visible in height, so y 4000 is far from both ends and clamping cannot shift
    // it.
    const ViewTransform stepped = zoomStepTarget(start, 2 * kCover, tenPortraitPages().documentSize(), kExampleView);
    COMPARE_POSITION(stepped.visibleCentre(kExampleView).y(), 4000);
    COMPARE_ZOOM(stepped.zoom(), 2 * kCover);
}

// The generated moc file has to be included below because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_APPLESS_MAIN(TestPageMovePlanning)
#include "tst_page_move_planning.moc"
