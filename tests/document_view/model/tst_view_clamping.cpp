/*
 * Checks the limits on moving and zooming the view, and the conversion of wheel input into zoom
 * factors and scroll distances. Spare room around a small document, clamping of offsets, scrolling
 * and zooming about the pointer are tested against the same 1000 × 800 px view, mostly with a
 * document of 611 × 8508 units. The functions under test take a transform and sizes and return a
 * new value, so the slots share only constants and can run in any order.
 */
#include "document_view/model/boundary_clamping.h"
#include "document_view/model/direct_manipulation.h"
#include "document_view/model/model_test_support.h"

#include <QTest>

class TestViewClamping : public QObject {
    Q_OBJECT

private slots:
    void marginsShareTheSpareRoom_data();
    void marginsShareTheSpareRoom();
    void clampingKeepsTheViewInsideTheDocument_data();
    void clampingKeepsTheViewInsideTheDocument();
    void scrollingStopsAtTheEdges_data();
    void scrollingStopsAtTheEdges();
    void pointerZoomKeepsThePointUnderThePointer_data();
    void pointerZoomKeepsThePointUnderThePointer();
    void pointerZoomIsLimited_data();
    void pointerZoomIsLimited();
    void wheelZoomFactorIsAPowerOf1Point2_data();
    void wheelZoomFactorIsAPowerOf1Point2();
    void wheelScrollDistance_data();
    void wheelScrollDistance();
};

Q_DECLARE_METATYPE(PageAnchor)

namespace {
// Plain sizes are enough here because the clamping functions look at the document's outer size and
// not at its pages.
const QSizeF kTenPagesSize(611, 8508);
const QSizeF kLandscapeSize(858, 611);
const double kCover = 1000.0 / 611;
}  // namespace

void TestViewClamping::marginsShareTheSpareRoom_data()
{
    QTest::addColumn<QSizeF>("documentSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<PageAnchor>("anchor");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("bottom");

    // A margin is half of what the visible area exceeds the document by, and 0 if it does not:
    // (1000 - 611) / 2 = 194.5 sideways, while 800 visible units are fewer than 8508.
    QTest::newRow("tall document at zoom 1: only sideways room")
        << kTenPagesSize << 1.0 << PageAnchor::Top << 194.5 << 0.0 << 194.5 << 0.0;
    QTest::newRow("at cover zoom the width fits exactly: no room")
        << kTenPagesSize << kCover << PageAnchor::Top << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("small document, shared") << kLandscapeSize << 1.0 << PageAnchor::Top << 71.0 << 94.5 << 71.0 << 94.5;
    // Only the vertical share depends on the anchor: the 800 - 611 = 189 spare units all go above,
    // while left and right remain equal.
    QTest::newRow("small document, bottom anchor puts all room above")
        << kLandscapeSize << 1.0 << PageAnchor::Bottom << 71.0 << 189.0 << 71.0 << 0.0;
    // At zoom 0.5 the view covers 2000 × 1600 units, which gives (2000 - 858) / 2 = 571 and (1600
    // - 611) / 2 = 494.5. In pixels these would be half as large.
    QTest::newRow("room is in document units")
        << kLandscapeSize << 0.5 << PageAnchor::Top << 571.0 << 494.5 << 571.0 << 494.5;
}

void TestViewClamping::marginsShareTheSpareRoom()
{
    QFETCH(QSizeF, documentSize);
    QFETCH(double, zoom);
    QFETCH(PageAnchor, anchor);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, right);
    QFETCH(double, bottom);

    const BoundaryMargins margins = boundaryMargins(documentSize, kExampleView, zoom, anchor);
    COMPARE_POSITION(margins.left, left);
    COMPARE_POSITION(margins.top, top);
    COMPARE_POSITION(margins.right, right);
    COMPARE_POSITION(margins.bottom, bottom);
}

void TestViewClamping::clampingKeepsTheViewInsideTheDocument_data()
{
    QTest::addColumn<QSizeF>("documentSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<PageAnchor>("anchor");
    QTest::addColumn<QPointF>("clampedOffset");

    // The result is -16216, the same as the view height minus the document height in pixels, 800 -
    // 17016.
    const double bottomEdge = -(8508 - 800 / 2.0) * 2.0;  // zoom 2: visible height 400 units
    // The two axes are handled separately: x has spare room and is centred whatever was asked for,
    // while y is merely cut back from 120 to 0.
    QTest::newRow("narrow document is centred sideways, top kept")
        << kTenPagesSize << 1.0 << QPointF(-300, 120) << PageAnchor::Top << QPointF(194.5, 0);
    QTest::newRow("inside the range nothing moves")
        << kTenPagesSize << 2.0 << QPointF(-100, -3000) << PageAnchor::Top << QPointF(-100, -3000);
    QTest::newRow("past the bottom is pulled back")
        << kTenPagesSize << 2.0 << QPointF(-222, bottomEdge - 500) << PageAnchor::Top << QPointF(-222, bottomEdge);
    // At zoom 2 the document is 1222 px wide, so x may run from 1000 - 1222 = -222 to 0.
    QTest::newRow("past the right is pulled back")
        << kTenPagesSize << 2.0 << QPointF(-400, -10) << PageAnchor::Top << QPointF(-222, -10);
    QTest::newRow("past the left is pulled back")
        << kTenPagesSize << 2.0 << QPointF(30, -10) << PageAnchor::Top << QPointF(0, -10);
    QTest::newRow("document smaller than the view stands centred")
        << kLandscapeSize << 1.0 << QPointF(500, -500) << PageAnchor::Top << QPointF(71, 94.5);
    // At zoom 1 units and pixels coincide, so the 189 units of room above the document are also
    // its y offset; with the top anchor it is 94.5.
    QTest::newRow("bottom anchor: the small document sits at the bottom")
        << kLandscapeSize << 1.0 << QPointF(0, 0) << PageAnchor::Bottom << QPointF(71, 189);
    // The anchor only matters where there is spare height; here y may run from about -13125 to 0,
    // and -1000 is kept.
    QTest::newRow("bottom anchor changes nothing for a tall document")
        << kTenPagesSize << kCover << QPointF(0, -1000) << PageAnchor::Bottom << QPointF(0, -1000);
}

void TestViewClamping::clampingKeepsTheViewInsideTheDocument()
{
    QFETCH(QSizeF, documentSize);
    QFETCH(double, zoom);
    QFETCH(QPointF, offset);
    QFETCH(PageAnchor, anchor);
    QFETCH(QPointF, clampedOffset);

    const ViewTransform clamped = clampTransform(ViewTransform(zoom, offset), documentSize, kExampleView, anchor);
    QCOMPARE(clamped.zoom(), zoom);
    COMPARE_POSITION(clamped.offset().x(), clampedOffset.x());
    COMPARE_POSITION(clamped.offset().y(), clampedOffset.y());
}

void TestViewClamping::scrollingStopsAtTheEdges_data()
{
    QTest::addColumn<QPointF>("startTopLeft");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("endTopLeft");

    // Zoom 2 on the ten pages: the visible area is 500 × 400 units, the top-left can go 111 × 8108 units.
    QTest::newRow("down arrow from the top") << QPointF(0, 0) << QPointF(0, kArrowKeyStep) << QPointF(0, 25);
    // A step against an edge must leave the other coordinate alone too, which is why x starts at
    // 50 here instead of 0.
    QTest::newRow("up arrow at the top stays") << QPointF(50, 0) << QPointF(0, -kArrowKeyStep) << QPointF(50, 0);
    QTest::newRow("left arrow at the left edge stays")
        << QPointF(0, 300) << QPointF(-kArrowKeyStep, 0) << QPointF(0, 300);
    QTest::newRow("right arrow stops at the right edge")
        << QPointF(100, 300) << QPointF(kArrowKeyStep, 0) << QPointF(111, 300);
    // The start is 8 units short of the last possible top, so the step is cut short instead of
    // being refused.
    QTest::newRow("down near the end stops at the end") << QPointF(0, 8100) << QPointF(0, 25) << QPointF(0, 8108);
}

void TestViewClamping::scrollingStopsAtTheEdges()
{
    QFETCH(QPointF, startTopLeft);
    QFETCH(QPointF, delta);
    QFETCH(QPointF, endTopLeft);

    // The start is not clamped, so a row has to begin inside the 111 × 8108 range for the step
    // alone to explain the result.
    const ViewTransform start(2.0, -startTopLeft * 2.0);
    const ViewTransform end = scrollBy(start, delta, kTenPagesSize, kExampleView);
    QCOMPARE(end.zoom(), 2.0);
    const QPointF topLeft = end.visibleArea(kExampleView).topLeft();
    COMPARE_POSITION(topLeft.x(), endTopLeft.x());
    COMPARE_POSITION(topLeft.y(), endTopLeft.y());
}

void TestViewClamping::pointerZoomKeepsThePointUnderThePointer_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("topLeft");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<double>("factor");

    // These rows stay clear of both limits, with resulting zooms between about 1.96 and 3.33, and
    // of the document's edges. Clamping would otherwise shift the document and the point would
    // leave the pointer.
    QTest::newRow("zoom in at the view centre") << kCover << QPointF(0, 2000) << QPointF(500, 400) << 1.2;
    QTest::newRow("zoom in off centre") << kCover << QPointF(0, 2000) << QPointF(120, 700) << 1.44;
    QTest::newRow("zoom out inside the document") << 4.0 << QPointF(100, 3000) << QPointF(900, 100) << 1 / 1.2;
}

void TestViewClamping::pointerZoomKeepsThePointUnderThePointer()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, topLeft);
    QFETCH(QPointF, pointer);
    QFETCH(double, factor);

    const ViewTransform start(zoom, -topLeft * zoom);
    const std::optional<ViewTransform> end =
        zoomAboutPoint(start, pointer, factor, 0.9324, kTenPagesSize, kExampleView);
    QVERIFY(end);
    COMPARE_ZOOM(end->zoom(), zoom * factor);
    // The pointer is mapped to the document with the transform before and after; equal results
    // mean that the same point is still under it. In the first row that is (305.5, about 2244).
    const QPointF before = start.toDocument(pointer);
    const QPointF after = end->toDocument(pointer);
    COMPARE_POSITION(after.x(), before.x());
    COMPARE_POSITION(after.y(), before.y());
}

void TestViewClamping::pointerZoomIsLimited_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<double>("newZoom");
    QTest::addColumn<QPointF>("newOffset");

    const double minimum = 800.0 / 858;
    // Rows that expect no change carry a zero zoom and offset as fillers; the test returns before
    // it reads them.
    QTest::newRow("out at the minimum does nothing") << minimum << 1 / 1.2 << false << 0.0 << QPointF();
    QTest::newRow("in at 8 does nothing") << 8.0 << 1.2 << false << 0.0 << QPointF();
    // 2.0 × 1.00004 is 2.00008, a change of 0.00008.
    QTest::newRow("a change below 0.0001 is ignored") << 2.0 << 1.00004 << false << 0.0 << QPointF();
    // 0.95 / 1.2 is about 0.79, below the minimum of about 0.93, so the zoom is cut to the minimum
    // and not refused. The point at the view's centre holds its place for the zoom actually
    // reached.
    QTest::newRow("out stops at the minimum")
        << 0.95 << 1 / 1.2 << true << minimum << QPointF((1000 - 611 * minimum) / 2, 400 - 3400 * minimum);
    // 7.5 × 1.2 would be 9; the offsets are those for 8, so the limit has to be applied before the
    // position is worked out.
    QTest::newRow("in stops at 8") << 7.5 << 1.2 << true << 8.0 << QPointF(500 - 305.5 * 8, 400 - 3400 * 8);
    // From the cover zoom at the document's top, zooming out about the bottom-right corner would move
    // the top of the document down: clamping keeps it at the top and centres the narrower document.
    QTest::newRow("out about the bottom-right corner is clamped")
        << kCover << 1 / 1.2 << true << kCover / 1.2 << QPointF((1000 - 611 * kCover / 1.2) / 2, 0);
}

void TestViewClamping::pointerZoomIsLimited()
{
    QFETCH(double, zoom);
    QFETCH(double, factor);
    QFETCH(bool, changes);
    QFETCH(double, newZoom);
    QFETCH(QPointF, newOffset);

    const double minimum = 800.0 / 858;
    // At the cover zoom the top of the document, otherwise the point (305.5, 3400) at the view centre.
    const ViewTransform start = zoom == kCover ? ViewTransform(zoom, QPointF(0, 0))
                                               : ViewTransform::centredOn(QPointF(305.5, 3400), zoom, kExampleView);
    // The cover zoom doubles as the marker for the corner case. The exact comparison of doubles
    // works because the row holds the very same constant, so another row with that zoom would also
    // start at the top of the document.
    const QPointF pointer = zoom == kCover ? QPointF(1000, 800) : QPointF(500, 400);
    const std::optional<ViewTransform> end =
        zoomAboutPoint(start, pointer, factor, minimum, kTenPagesSize, kExampleView);
    QCOMPARE(end.has_value(), changes);
    // An empty result means that the view stays as it is, so there is no transform left to
    // compare.
    if (!end)
        return;
    COMPARE_ZOOM(end->zoom(), newZoom);
    COMPARE_POSITION(end->offset().x(), newOffset.x());
    COMPARE_POSITION(end->offset().y(), newOffset.y());
}

void TestViewClamping::wheelZoomFactorIsAPowerOf1Point2_data()
{
    QTest::addColumn<QPointF>("scrollDelta");
    QTest::addColumn<double>("factor");

    // The factor is 1.2 to the power of -(x + y) / 120, so negative deltas zoom in. For (-120,
    // -240) the exponent is 3, which gives 1.728, and half a notch gives the square root of 1.2.
    QTest::newRow("no delta") << QPointF(0, 0) << 1.0;
    QTest::newRow("one notch away from the user") << QPointF(0, -120) << 1.2;
    QTest::newRow("one notch towards the user") << QPointF(0, 120) << 1 / 1.2;
    QTest::newRow("two notches") << QPointF(0, -240) << 1.44;
    QTest::newRow("horizontal and vertical add up") << QPointF(-120, -240) << 1.728;
    QTest::newRow("half a notch") << QPointF(0, -60) << std::sqrt(1.2);
}

void TestViewClamping::wheelZoomFactorIsAPowerOf1Point2()
{
    QFETCH(QPointF, scrollDelta);
    QFETCH(double, factor);
    COMPARE_NEAR(wheelZoomFactor(scrollDelta), factor, 1e-12);
}

void TestViewClamping::wheelScrollDistance_data()
{
    QTest::addColumn<QPointF>("scrollDelta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPointF>("distance");

    // The distance is a fifth of the delta with its sign kept: 120 becomes 24 and -50 becomes -10.
    QTest::newRow("vertical") << QPointF(0, 120) << false << QPointF(0, 24);
    QTest::newRow("vertical with shift goes sideways") << QPointF(0, -120) << true << QPointF(-24, 0);
    // Shift turns a purely vertical delta sideways; with a horizontal part present both axes keep
    // their own direction.
    QTest::newRow("mixed with shift scrolls both ways") << QPointF(10, 120) << true << QPointF(2, 24);
    QTest::newRow("horizontal") << QPointF(-50, 0) << false << QPointF(-10, 0);
}

void TestViewClamping::wheelScrollDistance()
{
    QFETCH(QPointF, scrollDelta);
    QFETCH(bool, shift);
    QFETCH(QPointF, distance);
    // The leading :: is needed because the test slot has the same name and would hide the free
    // function inside this class.
    QCOMPARE(::wheelScrollDistance(scrollDelta, shift), distance);
}

QTEST_APPLESS_MAIN(TestViewClamping)
#include "tst_view_clamping.moc"
