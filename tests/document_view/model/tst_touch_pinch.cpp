// The fingers' centre and spread, and the pan and zoom the view makes from one touch event to
// the next.

#include "document_view/model/touch_pinch.h"
#include "model_test_support.h"

// The two tests build on each other. The first checks how a set of touch points is reduced to a
// count, a centre and a spread; the second compares two such results to get a pan and a zoom
// factor.
class TestTouchPinch : public QObject {
    Q_OBJECT

private slots:
    void fingerSpread_data();
    void fingerSpread();
    void pinchStep_data();
    void pinchStep();
};

void TestTouchPinch::fingerSpread_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<qreal>("spread");
    // Without points there is nothing to average, so this case must not reach a division by the
    // count.
    QTest::newRow("no finger") << QList<QPointF>() << QPointF() << qreal(0);
    QTest::newRow("one finger") << QList<QPointF>({{40, 70}}) << QPointF(40, 70) << qreal(0);
    // The spread is the mean distance from the centre, not the distance between the fingers: they
    // are 100 apart, and each is 50 from the middle.
    QTest::newRow("two fingers") << QList<QPointF>({{100, 100}, {160, 180}}) << QPointF(130, 140) << qreal(50);
    // The centre is the mean of the points, (0, 10). The distances from it are 20, 31.6 and 31.6,
    // so the mean is about 27.7; the largest distance would give 31.6.
    QTest::newRow("three fingers around a point")
        << QList<QPointF>({{0, 30}, {30, 0}, {-30, 0}}) << QPointF(0, 10) << qreal((20 + 2 * std::hypot(30, 10)) / 3);
    QTest::newRow("two fingers on one spot") << QList<QPointF>({{5, 5}, {5, 5}}) << QPointF(5, 5) << qreal(0);
}

void TestTouchPinch::fingerSpread()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, centre);
    QFETCH(qreal, spread);
    const FingerSpread fingers = FingerSpread::of(points);
    QCOMPARE(fingers.count, points.size());
    QVERIFY(qAbs(fingers.centre.x() - centre.x()) < kPositionTolerance);
    QVERIFY(qAbs(fingers.centre.y() - centre.y()) < kPositionTolerance);
    QVERIFY2(qAbs(fingers.spread - spread) < kPositionTolerance, qPrintable(QString::number(fingers.spread)));
}

void TestTouchPinch::pinchStep_data()
{
    QTest::addColumn<QList<QPointF>>("before");
    QTest::addColumn<QList<QPointF>>("now");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<double>("zoomFactor");
    const QList<QPointF> apart{{100, 100}, {200, 100}};
    QTest::newRow("still") << apart << apart << QPointF() << 1.0;
    QTest::newRow("moved together") << apart << QList<QPointF>({{130, 80}, {230, 80}}) << QPointF(30, -20) << 1.0;
    QTest::newRow("spread to twice as far") << apart << QList<QPointF>({{50, 100}, {250, 100}}) << QPointF() << 2.0;
    // One finger moving in shifts the centre from 150 to 125 while the spread halves from 50 to
    // 25, so a single step both pans and zooms.
    QTest::newRow("pinched to half, one finger still")
        << apart << QList<QPointF>({{100, 100}, {150, 100}}) << QPointF(-25, 0) << 0.5;
    // Fingers that were on one spot give no ratio to zoom by: the view pans only.
    QTest::newRow("from one spot") << QList<QPointF>({{100, 100}, {100, 100}}) << apart << QPointF(50, 0) << 1.0;
    // The plain ratio would be 0 / 50 = 0 and would shrink the document to nothing, so the factor
    // stays 1.
    QTest::newRow("to one spot") << apart << QList<QPointF>({{150, 100}, {150, 100}}) << QPointF() << 1.0;
}

void TestTouchPinch::pinchStep()
{
    QFETCH(QList<QPointF>, before);
    QFETCH(QList<QPointF>, now);
    QFETCH(QPointF, pan);
    QFETCH(double, zoomFactor);
    // The earlier fingers come first. Swapped, the pan would change sign and the zoom factor would
    // be inverted.
    const PinchStep step = PinchStep::between(FingerSpread::of(before), FingerSpread::of(now));
    QVERIFY(qAbs(step.pan.x() - pan.x()) < kPositionTolerance);
    QVERIFY(qAbs(step.pan.y() - pan.y()) < kPositionTolerance);
    QVERIFY(qAbs(step.zoomFactor - zoomFactor) < kZoomTolerance);
}

QTEST_APPLESS_MAIN(TestTouchPinch)
#include "tst_touch_pinch.moc"
