/*
 * Checks the timed move of the view from one transform to another. The easing curve is tested by
 * itself first, then through MoveAnimation, which takes both ends, the view size and a duration in
 * milliseconds. The animation is const and is asked for the transform at a given elapsed time, so
 * no sample depends on an earlier one.
 */
#include "document_view/model/model_test_support.h"
#include "document_view/model/move_animation.h"

#include <QTest>

class TestMoveAnimation : public QObject {
    Q_OBJECT

private slots:
    void easingStartsAndEndsSlowly_data();
    void easingStartsAndEndsSlowly();
    void endsExactlyAtTheTarget_data();
    void endsExactlyAtTheTarget();
    void zoomAboutTheCentreKeepsTheCentreStill();
    void scrollGlidesWithoutOvershoot();
};

void TestMoveAnimation::easingStartsAndEndsSlowly_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("eased");

    QTest::newRow("start") << 0.0 << 0.0;
    // The first half follows 4 · t³, here 4 · 0.25³ = 0.0625. The second half mirrors it, so three
    // quarters gives 1 − 0.0625 = 0.9375.
    QTest::newRow("a quarter") << 0.25 << 0.0625;
    QTest::newRow("half way") << 0.5 << 0.5;
    QTest::newRow("three quarters") << 0.75 << 0.9375;
    QTest::newRow("end") << 1.0 << 1.0;
    // Progress is clamped to 0..1. Unclamped, the cubic would give −0.5 here and move the view
    // away from its target.
    QTest::newRow("before the start") << -0.5 << 0.0;
    QTest::newRow("after the end") << 1.5 << 1.0;
}

void TestMoveAnimation::easingStartsAndEndsSlowly()
{
    QFETCH(double, progress);
    QFETCH(double, eased);
    COMPARE_NEAR(easeInOutCubic(progress), eased, 1e-12);
}

void TestMoveAnimation::endsExactlyAtTheTarget_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("finished");

    // Elapsed time divided by a duration of 0 has no usable value, so this case must be decided
    // before any division.
    QTest::newRow("no duration: target at once") << 0 << 0.0 << true;
    QTest::newRow("negative duration counts as none") << -5 << 0.0 << true;
    QTest::newRow("exactly at the end") << 200 << 200.0 << true;
    QTest::newRow("long after the end") << 200 << 5000.0 << true;
    QTest::newRow("just before the end") << 200 << 199.0 << false;
}

void TestMoveAnimation::endsExactlyAtTheTarget()
{
    QFETCH(int, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, finished);

    const ViewTransform start(1.0, QPointF(194.5, 0));
    // These numbers have no exact binary form, so an interpolated end could differ from them in
    // the last bits.
    const ViewTransform target(1000.0 / 611, QPointF(-0.3, -5012.123456789));
    const MoveAnimation move(start, target, kExampleView, duration);
    QCOMPARE(move.isFinishedAt(elapsed), finished);
    const ViewTransform shown = move.transformAt(elapsed);
    if (finished) {
        // Bit for bit: the end is the target, not an interpolation that comes close to it.
        QVERIFY(shown.zoom() == target.zoom());
        QVERIFY(shown.offset().x() == target.offset().x() && shown.offset().y() == target.offset().y());
    } else {
        // At 199 of 200 ms the part still to go is 4 · 0.005³ = 0.0000005. Of a zoom difference of
        // 0.637 that leaves about 0.0000003, so the zoom is still strictly below the target.
        QVERIFY(shown.zoom() > start.zoom() && shown.zoom() < target.zoom());
    }
}

void TestMoveAnimation::zoomAboutTheCentreKeepsTheCentreStill()
{
    const QPointF centre(305.5, 4000);
    const ViewTransform start = ViewTransform::centredOn(centre, 1.0, kExampleView);
    const ViewTransform target = ViewTransform::centredOn(centre, 4.0, kExampleView);
    const MoveAnimation move(start, target, kExampleView, 200);

    const ViewTransform halfWay = move.transformAt(100);
    // Zoom is interpolated linearly: 1 + 0.5 · 3 = 2.5. A geometric interpolation would show 2 at
    // this moment.
    COMPARE_ZOOM(halfWay.zoom(), 2.5);
    // Position and zoom have to follow the same eased progress. At zoom 2.5 the horizontal offset
    // must be 500 − 305.5 · 2.5 = −263.75, and any other value would shift the centre.
    for (double elapsed : {0.0, 20.0, 50.0, 100.0, 170.0, 199.0}) {
        const QPointF shown = move.transformAt(elapsed).visibleCentre(kExampleView);
        COMPARE_POSITION(shown.x(), centre.x());
        COMPARE_POSITION(shown.y(), centre.y());
    }
}

// Vertical offsets fall from −1000 to −9000, so moving forward means getting smaller. After 10 of
// 100 ms the eased part is 4 · 0.1³ = 0.004, which is 32 px of the 8000 and well under the 80 px
// allowed.
void TestMoveAnimation::scrollGlidesWithoutOvershoot()
{
    const ViewTransform start(2.0, QPointF(-100, -1000));
    const ViewTransform target(2.0, QPointF(-100, -9000));
    const MoveAnimation move(start, target, kExampleView, 100);

    double previous = start.offset().y();
    for (int elapsed = 0; elapsed <= 100; elapsed += 5) {
        const ViewTransform shown = move.transformAt(elapsed);
        QCOMPARE(shown.zoom(), 2.0);
        COMPARE_POSITION(shown.offset().x(), -100);
        // Equality is allowed because the first sample is the start itself and the last one is the
        // target.
        QVERIFY2(shown.offset().y() <= previous && shown.offset().y() >= target.offset().y(),
                 qPrintable(QStringLiteral("at %1 ms: %2").arg(elapsed).arg(shown.offset().y())));
        previous = shown.offset().y();
    }
    // Slow start: the first tenth of the time covers far less than a tenth of the way.
    QVERIFY(start.offset().y() - move.transformAt(10).offset().y() < 0.01 * 8000);
    COMPARE_POSITION(move.transformAt(50).offset().y(), -5000);
}

QTEST_APPLESS_MAIN(TestMoveAnimation)
#include "tst_move_animation.moc"
