/*
 * Drives a DocumentNavigator through first displays, zoom steps, page moves, scrolling and changes
 * of layout or view size, and reads the result back from its zoom, visible area and current page.
 * No clock is involved: a move is given its duration and start time in milliseconds, and advance()
 * brings it to a later time. The tests therefore choose exactly how far a move has come when
 * something else happens. A duration of 0 puts the result in place at once. Most of the expected
 * figures come from a view of 1000 × 800 pixels and page margins of 8 units.
 */
#include "document_view/model/direct_manipulation.h"
#include "document_view/model/document_navigator.h"
#include "document_view/model/model_test_support.h"

#include <QTest>

// Qt Test runs the private slots in the order declared. A slot with _data added to a test's name
// fills that test's table, and the test then runs once for each row. There are no shared fields,
// so each test builds its own navigator.
class TestDocumentNavigator : public QObject {
    Q_OBJECT

private slots:
    void firstDisplayShowsPageOneAtTheCoverZoom();
    void firstDisplayLowersTheZoomForAWidePage();
    void firstDisplayWaitsForALayoutAndAHeight();
    void emptyDocumentIsDisplayedWithoutPages();
    void zoomStepsFollowTheStops_data();
    void zoomStepsFollowTheStops();
    void applyZoomShowsTheStartOfTheDocument();
    void pageMoveMakesItsPageCurrentWhenItEnds();
    void pageMoveToAWiderPageZoomsOut();
    void pageDownTwiceCountsFromTheGoToTarget();
    void pageUpOnPageOneForgetsTheTargetBeforeIt();
    void newMoveTakesOverFromThePositionReached();
    void immediateInputStopsTheRunningMove();
    void pointerZoomIsLimitedToTheMinimum();
    void sidebarToggleKeepsTheFitOrThePlace();
    void pageSizesArrivingKeepThePageInView();
    void pageMoveCarriesOnWhenSizesArrive();
    void zoomMoveCarriesOnThroughAResize();
    void resetForgetsTheDocument();
};

namespace {
// The zoom at which the 611-unit column (595 + 2 · 8) fills the width of the example view.
const double kCover = 1000.0 / 611;
// The zoom at which a whole page with its margins (842 + 2 · 8 = 858 units) fits the height of the
// example view.
const double kTenPagesMinimum = 800.0 / 858;

// Moves need a first display before they do anything, so this goes through all three steps. The
// result of the last one is dropped: a view without height would give back a navigator that is not
// displayed.
DocumentNavigator displayed(const DocumentLayout& layout, QSizeF viewSize = kExampleView)
{
    DocumentNavigator navigator;
    navigator.setViewSize(viewSize);
    navigator.setLayout(layout);
    navigator.showFirstDisplayIfReady(0);
    return navigator;
}

QPointF screenPosition(const DocumentNavigator& navigator, QPointF documentPoint)
{
    return navigator.transform().toScreen(documentPoint);
}
}  // namespace

void TestDocumentNavigator::firstDisplayShowsPageOneAtTheCoverZoom()
{
    DocumentNavigator navigator;
    navigator.setViewSize(kExampleView);
    navigator.setLayout(tenPortraitPages());
    QVERIFY(navigator.showFirstDisplayIfReady(0));
    // Only the first call shows anything; a later one reports false and leaves the view alone.
    QVERIFY(!navigator.showFirstDisplayIfReady(10));

    COMPARE_ZOOM(navigator.zoom(), 1.6367);
    COMPARE_POSITION(navigator.visibleArea().top(), 0);
    COMPARE_POSITION(navigator.visibleArea().left(), 0);
    QCOMPARE(navigator.currentPage(), 1);
    // The first display sets the current page without reporting it as a change.
    QVERIFY(!navigator.takePageChanged());
    QVERIFY(!navigator.isMoveRunning());
    // The lowest stop is 800 / 858, where the whole page fits. Then come 1000 / 611, its double
    // and its fourfold, and the list ends at 8.
    compareZoomLists(navigator.stops().stops(), {0.9324, 1.6367, 3.2733, 6.5466, 8});
}

void TestDocumentNavigator::firstDisplayLowersTheZoomForAWidePage()
{
    const DocumentNavigator navigator = displayed(oneLandscapePage());
    // Filling the height would take 800 / 611 = 1.3093, but then only 764 of the page's 842 units
    // would fit across. The zoom drops to 1000 / 858 = 1.1655, which shows the full width with its
    // margins.
    COMPARE_ZOOM(navigator.zoom(), 1.1655);
    // At this zoom the view is 686.4 units high and the document 611, so the page is centred
    // vertically as well.
    const QPointF pageCentre = screenPosition(navigator, oneLandscapePage().pageRect(0).center());
    COMPARE_POSITION(pageCentre.x(), 500);
    COMPARE_POSITION(pageCentre.y(), 400);
    compareZoomLists(navigator.stops().stops(), {1.1655, 1.3093, 2.6187, 5.2373, 8});
}

void TestDocumentNavigator::firstDisplayWaitsForALayoutAndAHeight()
{
    DocumentNavigator navigator;
    navigator.setViewSize(kExampleView);
    QVERIFY(!navigator.showFirstDisplayIfReady(0));
    // Without a layout there is nothing to fit, and the cover zoom falls back to 1.
    COMPARE_ZOOM(navigator.metrics().coverZoom(), 1.0);

    // A view without height holds the first display back even when the layout is there, and no
    // page is current until it has happened.
    navigator.setViewSize(QSizeF(1000, 0));
    navigator.setLayout(tenPortraitPages());
    QVERIFY(!navigator.showFirstDisplayIfReady(0));
    QVERIFY(!navigator.currentPage());
    // Moves before the first display do nothing.
    navigator.showPage(5, 0, 0);
    QVERIFY(!navigator.goToTarget());

    navigator.setViewSize(kExampleView);
    QVERIFY(navigator.showFirstDisplayIfReady(0));
    COMPARE_ZOOM(navigator.zoom(), kCover);
}

void TestDocumentNavigator::emptyDocumentIsDisplayedWithoutPages()
{
    // A layout without pages still counts as a layout: the first display goes ahead at zoom 1 with
    // page 1 as the current page. Page moves then start nothing, even with a duration, and
    // scrolling leaves the page number alone.
    DocumentNavigator navigator = displayed(DocumentLayout());
    QVERIFY(navigator.isDisplayed());
    QCOMPARE(navigator.currentPage(), 1);
    QCOMPARE(navigator.zoom(), 1.0);
    navigator.showPage(1, 200, 0);
    QVERIFY(!navigator.isMoveRunning());
    navigator.scrollBy(QPointF(0, 25));
    QCOMPARE(navigator.currentPage(), 1);
}

void TestDocumentNavigator::zoomStepsFollowTheStops_data()
{
    QTest::addColumn<DocumentLayout>("layout");
    QTest::addColumn<double>("startZoom");
    QTest::addColumn<bool>("stepIn");
    QTest::addColumn<double>("steppedTo");

    // With margins this page is 216 units each way, so its lowest stop is 800 / 216 = 3.7037. A
    // zoom of 1.0 lies below every stop, and the only way to go, even when stepping out, is up.
    const DocumentLayout smallPage = uniformLayout(1, QSizeF(200, 200));
    QTest::newRow("in from 1.0") << tenPortraitPages() << 1.0 << true << 1.6367;
    QTest::newRow("out from 1.0") << tenPortraitPages() << 1.0 << false << 0.9324;
    QTest::newRow("in from 6.5466") << tenPortraitPages() << 4 * kCover << true << 8.0;
    QTest::newRow("in from 8 stays") << tenPortraitPages() << 8.0 << true << 8.0;
    QTest::newRow("minimum above 1.0: out from 1.0 goes up to the first stop")
        << smallPage << 1.0 << false << 800.0 / 216;
}

void TestDocumentNavigator::zoomStepsFollowTheStops()
{
    QFETCH(DocumentLayout, layout);
    QFETCH(double, startZoom);
    QFETCH(bool, stepIn);
    QFETCH(double, steppedTo);

    DocumentNavigator navigator = displayed(layout);
    // Applying a zoom at once does not limit it to the stops: the small page really stands at 1.0,
    // below its minimum.
    navigator.applyZoom(QPointF(0, 0), startZoom, 0, 0);
    QCOMPARE(navigator.zoom(), startZoom);

    const QPointF centreBefore = navigator.transform().visibleCentre(kExampleView);
    // The step returns the zoom it is heading for straight away, while the navigator's own zoom
    // gets there only at the end of the move.
    const double returned = stepIn ? navigator.stepZoomIn(200, 1000) : navigator.stepZoomOut(200, 1000);
    COMPARE_ZOOM(returned, steppedTo);
    // Holds for the step from 8 to 8 too: a move runs even when the zoom has nowhere to go.
    QVERIFY(navigator.isMoveRunning());
    navigator.advance(1100);
    navigator.advance(1200);
    QVERIFY(!navigator.isMoveRunning());
    // An exact comparison: the end of a move sets the target itself, with no rounding left over
    // from the steps between.
    QCOMPARE(navigator.zoom(), returned);
    // The step is about the view's centre: where the document is larger than the view, the centre stays.
    if (layout.pageCount() > 1 && returned > kCover)
        COMPARE_POSITION(navigator.transform().visibleCentre(kExampleView).x(), centreBefore.x());
}

void TestDocumentNavigator::applyZoomShowsTheStartOfTheDocument()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(5, 0, 0);
    // The point is a place in the document, not on the screen. Zooming about the view's corner
    // would stay near page 5, whereas (0, 0) brings back the top of page 1.
    navigator.applyZoom(QPointF(0, 0), 1.0, 200, 500);
    QVERIFY(navigator.isMoveRunning());
    // The move began at 500 and lasts 200, so it ends at 700. The column then takes 611 of 1000
    // pixels, which leaves (1000 − 611) / 2 = 194.5 on each side.
    navigator.advance(700);
    QCOMPARE(navigator.zoom(), 1.0);
    // The top of page 1's margin at the top, the 611-unit column centred.
    COMPARE_POSITION(navigator.transform().offset().y(), 0);
    COMPARE_POSITION(navigator.transform().offset().x(), 194.5);
}

// Halfway through, the target is already page 10 but the current page is not. The last page is
// shown by its end rather than its start: the view is 800 / 1.6367 = 488.8 units high and finishes
// at 8508, the end of the document.
void TestDocumentNavigator::pageMoveMakesItsPageCurrentWhenItEnds()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(10, 200, 1000);
    QCOMPARE(navigator.goToTarget(), 10);
    QVERIFY(navigator.isMoveRunning());
    navigator.advance(1100);
    QVERIFY(navigator.isMoveRunning());
    QVERIFY(navigator.currentPage() != 10);
    // Drops any change reported on the way, so that the one read after the move can only come from
    // its end. Taking a change clears it, which is why a second call returns false.
    navigator.takePageChanged();

    navigator.advance(1200);
    QVERIFY(!navigator.isMoveRunning());
    QCOMPARE(navigator.currentPage(), 10);
    QVERIFY(navigator.takePageChanged());
    QVERIFY(!navigator.takePageChanged());
    // Page 10's bottom margin at the bottom of the view.
    COMPARE_POSITION(screenPosition(navigator, QPointF(0, 8508)).y(), 800);
    QCOMPARE(navigator.marginAnchor(), PageAnchor::Bottom);
}

void TestDocumentNavigator::pageMoveToAWiderPageZoomsOut()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    // At twice the cover zoom only 305.5 of the column's 611 units fit across, so a move to a page
    // has to zoom out to show its width.
    navigator.applyZoom(QPointF(305.5, 0), 2 * kCover, 0, 0);
    COMPARE_ZOOM(navigator.zoom(), 3.2733);
    navigator.showPage(5, 200, 0);
    navigator.advance(200);
    // At the old zoom page 5 would be shown from 3400 to 3644.4, with its centre at 3522.2.
    // Halving the zoom about that centre doubles the height to 488.8 units, which puts the top at
    // 3522.2 − 244.4 = 3277.8.
    COMPARE_ZOOM(navigator.zoom(), 1.6367);
    // The part was 244.4 units high at the old zoom: page 5's margin ends 122.2 units, 200 px, down.
    COMPARE_POSITION(navigator.visibleArea().top(), 3400 - 122.2);
    COMPARE_POSITION(screenPosition(navigator, QPointF(0, 3400)).y(), 200);
    QCOMPARE(navigator.currentPage(), 5);
}

void TestDocumentNavigator::pageDownTwiceCountsFromTheGoToTarget()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(navigator.pageKeyBase() + 1, 100, 0);
    navigator.advance(30);
    // Only 30 ms into the first move the view is still on its way to page 2. The base is the
    // target while a move runs, so this press asks for 2 + 1 = 3; counted from a page the view is
    // still leaving, it would ask for page 2 again.
    navigator.showPage(navigator.pageKeyBase() + 1, 100, 30);
    QCOMPARE(navigator.goToTarget(), 3);
    navigator.advance(130);
    QCOMPARE(navigator.currentPage(), 3);
    COMPARE_POSITION(navigator.visibleArea().top(), 1700);
}

void TestDocumentNavigator::pageUpOnPageOneForgetsTheTargetBeforeIt()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.scrollBy(QPointF(0, 100));
    // Asks for page 0, which does not exist. The request is kept as the target and the view goes
    // to the top of page 1.
    navigator.showPage(navigator.pageKeyBase() - 1, 100, 0);
    QCOMPARE(navigator.goToTarget(), 0);
    navigator.advance(100);
    COMPARE_POSITION(navigator.visibleArea().top(), 0);
    QCOMPARE(navigator.currentPage(), 1);
    // Once the move ends the target must be gone. If the base stayed at 0, the next page down
    // would ask for page 1 and seem to do nothing.
    QVERIFY(!navigator.goToTarget());
    QCOMPARE(navigator.pageKeyBase(), 1);
    navigator.showPage(navigator.pageKeyBase() + 1, 0, 200);
    QCOMPARE(navigator.currentPage(), 2);
}

void TestDocumentNavigator::newMoveTakesOverFromThePositionReached()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(10, 200, 0);
    navigator.advance(100);
    const ViewTransform reached = navigator.transform();
    // Offsets are in pixels and become negative as the view goes down the document.
    QVERIFY(reached.offset().y() < -100);

    navigator.showPage(1, 200, 100);
    // Starting a move changes nothing by itself; the view stays exactly where the old move left it
    // until the next advance. Starting from either end of the old move would show as a jump.
    QCOMPARE(navigator.transform(), reached);
    navigator.advance(120);
    QVERIFY(navigator.transform().offset().y() > reached.offset().y());
    // The interrupted move's end never comes.
    navigator.advance(200);
    QVERIFY(navigator.isMoveRunning());
    navigator.advance(300);
    QCOMPARE(navigator.currentPage(), 1);
    COMPARE_POSITION(navigator.visibleArea().top(), 0);
}

void TestDocumentNavigator::immediateInputStopsTheRunningMove()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(10, 200, 0);
    navigator.advance(50);
    // The place reached by the interrupted move, from which the scroll must count.
    const double top = navigator.visibleArea().top();
    navigator.scrollBy(QPointF(0, kArrowKeyStep));
    QVERIFY(!navigator.isMoveRunning());
    COMPARE_POSITION(navigator.visibleArea().top(), top + kArrowKeyStep);
    // Well past the 200 ms at which the stopped move would have ended: time alone no longer moves
    // the view.
    navigator.advance(500);
    COMPARE_POSITION(navigator.visibleArea().top(), top + kArrowKeyStep);
    QVERIFY(navigator.currentPage() != 10);

    // Dragging moves the content with the pointer.
    navigator.panByPixels(QPointF(0, -kCover * 100));
    COMPARE_POSITION(navigator.visibleArea().top(), top + kArrowKeyStep + 100);
}

void TestDocumentNavigator::pointerZoomIsLimitedToTheMinimum()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    const QPointF pointer(300, 500);
    // The document point under the pointer, at about (183.3, 305.5), taken before zooming because
    // it must still be there afterwards.
    const QPointF under = navigator.transform().toDocument(pointer);
    // A wheel delta of −120 zooms in by a factor of 1.2, and +120 zooms out.
    QVERIFY(navigator.zoomAbout(pointer, wheelZoomFactor(QPointF(0, -120))));
    COMPARE_ZOOM(navigator.zoom(), kCover * 1.2);
    COMPARE_POSITION(navigator.transform().toDocument(pointer).y(), under.y());

    for (int i = 0; i < 10; ++i)
        navigator.zoomAbout(pointer, wheelZoomFactor(QPointF(0, 120)));
    COMPARE_ZOOM(navigator.zoom(), kTenPagesMinimum);
    // At the minimum a further turn changes nothing, and the false result says so.
    QVERIFY(!navigator.zoomAbout(pointer, wheelZoomFactor(QPointF(0, 120))));
}

void TestDocumentNavigator::sidebarToggleKeepsTheFitOrThePlace()
{
    DocumentNavigator fitted = displayed(tenPortraitPages());
    // Steps down from 1.6367 to the lowest stop, where the whole page fits.
    fitted.stepZoomOut(0, 0);
    QCOMPARE(fitted.zoom(), kTenPagesMinimum);
    // A view standing at the minimum follows it. At 500 pixels the width becomes the tighter side,
    // so the zoom goes to 500 / 611 = 0.8183, and it returns to 0.9324 when the old width does.
    fitted.setViewSize(QSizeF(500, 800));
    COMPARE_ZOOM(fitted.zoom(), 500.0 / 611);
    fitted.setViewSize(kExampleView);
    COMPARE_ZOOM(fitted.zoom(), kTenPagesMinimum);

    DocumentNavigator placed = displayed(tenPortraitPages());
    placed.scrollBy(QPointF(0, 3000));
    const QPointF topLeft = placed.visibleArea().topLeft();
    // This view is not at its minimum, so both the zoom and the document point in its top left
    // corner stay as they were.
    placed.setViewSize(QSizeF(500, 800));
    COMPARE_ZOOM(placed.zoom(), kCover);
    COMPARE_POSITION(placed.visibleArea().left(), topLeft.x());
    COMPARE_POSITION(placed.visibleArea().top(), topLeft.y());
}

void TestDocumentNavigator::pageSizesArrivingKeepThePageInView()
{
    // Pages whose size has not arrived have an empty size and the flag false. Page 2 is laid out
    // as tall as page 1 until then.
    const DocumentLayout guessed({{kPortraitA4, true}, {QSizeF(), false}, {QSizeF(), false}});
    const DocumentLayout known({{kPortraitA4, true}, {QSizeF(1190, 1684), true}, {kPortraitA4, true}});
    DocumentNavigator navigator = displayed(guessed);
    navigator.showPage(2, 0, 0);
    COMPARE_POSITION(navigator.visibleArea().top(), 850);

    // Page 2 begins at 858 in both layouts, since only page 1 comes before it. The distance to it
    // grows with its height, which puts the top of the view at 858 − 16 = 842.
    navigator.setLayout(known);
    COMPARE_ZOOM(navigator.zoom(), kCover);
    // 8 units above the old page 2 are 16 units above the new, twice as tall, page 2.
    COMPARE_POSITION(navigator.visibleArea().top(), 842);
    QCOMPARE(navigator.currentPage(), 2);
}

void TestDocumentNavigator::pageMoveCarriesOnWhenSizesArrive()
{
    // Page 2 turns out to be twice as tall while a move to page 3 runs.
    const DocumentLayout guessed = uniformLayout(4, kPortraitA4);
    const DocumentLayout known(
        {{kPortraitA4, true}, {QSizeF(1190, 1684), true}, {kPortraitA4, true}, {kPortraitA4, true}});
    DocumentNavigator navigator = displayed(guessed);
    navigator.showPage(3, 200, 0);
    navigator.advance(100);
    const double halfway = navigator.visibleArea().top();
    QVERIFY(halfway > 0 && halfway < 1700);

    // The old end of the move, 1700, now lies inside page 2, which runs from 858 to 2542. The move
    // must head for the new start of page 3 at 2550, less its margin, and still end at 200 ms.
    navigator.setLayout(known);
    QVERIFY(navigator.isMoveRunning());  // not cut short
    navigator.advance(150);
    QVERIFY(navigator.isMoveRunning());
    navigator.advance(200);
    QVERIFY(!navigator.isMoveRunning());
    // It ends where a move to page 3 of the new layout ends: page 3's top margin at the top.
    const double zoom = navigator.zoom();
    COMPARE_POSITION(navigator.visibleArea().top(), known.pageRect(2).top() - 8);
    COMPARE_ZOOM(zoom, kCover);
    QCOMPARE(navigator.currentPage(), 3);
}

void TestDocumentNavigator::zoomMoveCarriesOnThroughAResize()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    const double target = navigator.stepZoomIn(200, 0);
    navigator.advance(50);
    QVERIFY(navigator.zoom() < target);
    // A width of 900 has stops of its own, 900 / 611 = 1.4730 and its double 2.9460, but the
    // running move keeps the 3.2733 it set out for.
    navigator.setViewSize(QSizeF(900, 800));
    QVERIFY(navigator.isMoveRunning());
    const double afterResize = navigator.zoom();
    navigator.advance(120);
    QVERIFY(navigator.zoom() > afterResize);  // still on its way
    navigator.advance(200);
    QVERIFY(!navigator.isMoveRunning());
    COMPARE_ZOOM(navigator.zoom(), target);
}

void TestDocumentNavigator::resetForgetsTheDocument()
{
    DocumentNavigator navigator = displayed(tenPortraitPages());
    navigator.showPage(4, 200, 0);
    navigator.reset();
    QVERIFY(!navigator.isDisplayed());
    QVERIFY(!navigator.hasLayout());
    QVERIFY(!navigator.currentPage());
    QVERIFY(!navigator.goToTarget());
    QVERIFY(!navigator.isMoveRunning());
    // The size belongs to the view and not to the document, so it survives. A new layout alone is
    // then enough for another first display.
    QCOMPARE(navigator.viewSize(), kExampleView);
    navigator.setLayout(oneLandscapePage());
    QVERIFY(navigator.showFirstDisplayIfReady(0));
    COMPARE_ZOOM(navigator.zoom(), 1.1655);
}

// Creates no application object, so the tests must do without an event loop. The class is declared
// in a source file, and including the .moc file brings in the meta-object code that Q_OBJECT
// needs.
QTEST_APPLESS_MAIN(TestDocumentNavigator)
#include "tst_document_navigator.moc"
