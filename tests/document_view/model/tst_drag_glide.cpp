/*
 * Checks how a drag turns into a glide after the release. DragVelocity collects timed pointer
 * positions and gives a velocity in pixels per second, or nothing if the pointer had come to rest.
 * DragGlide starts from such a velocity and returns from each step the distance covered since the
 * step before, while friction takes the speed down. Times are passed in as milliseconds, so the
 * results do not depend on a real clock.
 */
#include "document_view/model/drag_glide.h"

#include <QTest>
#include <cmath>

class TestDragGlide : public QObject {
    Q_OBJECT

private slots:
    void releaseVelocity_data();
    void releaseVelocity();
    void glideFadesWithTheFriction();
    void glideTravelsTheSameWhateverTheFrameRate();
    void slowReleasesDoNotGlide();
    void endsAfterAStep_data();
    void endsAfterAStep();
};

using Samples = QList<QPair<qint64, QPointF>>;

// In the steady drag each 10 ms brings 10 pixels, hence 1000 px/s. A release exactly kReleaseMs
// after the last movement already counts as held still. In the last row the whole drag averages
// 203 pixels in 500 ms, about 406 px/s, but its recent part runs at 100 pixels in 100 ms.
void TestDragGlide::releaseVelocity_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<qint64>("releaseMs");
    QTest::addColumn<bool>("glides");
    QTest::addColumn<QPointF>("velocity");
    const Samples steady{{0, {0, 0}}, {10, {0, 10}}, {20, {0, 20}}, {30, {0, 30}}};
    QTest::newRow("steady drag released while moving") << steady << qint64(35) << true << QPointF(0, 1000);
    QTest::newRow("held still before release") << steady << qint64(30 + DragVelocity::kReleaseMs) << false << QPointF();
    QTest::newRow("a press without movement") << Samples{{0, {5, 5}}} << qint64(10) << false << QPointF();
    // A slow start does not count: only the last 100 ms do (and the sample just before them).
    QTest::newRow("slow start, fast end") << Samples{{0, {0, 0}}, {300, {3, 0}}, {400, {103, 0}}, {500, {203, 0}}}
                                          << qint64(505) << true << QPointF(1000, 0);
}

void TestDragGlide::releaseVelocity()
{
    QFETCH(Samples, samples);
    QFETCH(qint64, releaseMs);
    QFETCH(bool, glides);
    QFETCH(QPointF, velocity);
    DragVelocity drag;
    drag.start(samples.first().first, samples.first().second);
    // A press without movement has a single sample, so this loop is skipped and the release is
    // asked for straight after start().
    for (qsizetype i = 1; i < samples.size(); ++i)
        drag.moveTo(samples[i].first, samples[i].second);
    const std::optional<QPointF> released = drag.releaseVelocity(releaseMs);
    QCOMPARE(released.has_value(), glides);
    // Without a glide the optional is empty and must not be dereferenced; the velocity in such
    // rows is only a filler.
    if (glides) {
        QVERIFY(qAbs(released->x() - velocity.x()) < 1e-6);
        QVERIFY(qAbs(released->y() - velocity.y()) < 1e-6);
    }
}

void TestDragGlide::glideFadesWithTheFriction()
{
    DragGlide glide(QPointF(0, 2000), 0);
    // One big step must give the exact integral of v0 · c^t over the second, not the starting
    // speed times the time. As c lies between 0 and 1, both c − 1 and ln c are negative and the
    // distance keeps the sign of the velocity.
    const QPointF firstSecond = glide.step(1000);
    // v0 (c − 1) / ln c after one second; the speed is then v0 · c.
    const double c = DragGlide::kFriction;
    QVERIFY(qAbs(firstSecond.y() - 2000 * (c - 1) / std::log(c)) < 1e-9);
    QVERIFY(qAbs(glide.velocity().y() - 2000 * c) < 1e-9);
    QVERIFY(glide.isOver());
}

void TestDragGlide::glideTravelsTheSameWhateverTheFrameRate()
{
    DragGlide smooth(QPointF(1500, -500), 0);
    DragGlide choppy(QPointF(1500, -500), 0);
    QPointF smoothTravel;
    QPointF choppyTravel;
    // Twenty-five steps of 16 ms end at exactly 400, against four steps of 100 ms. The repeated
    // step at 400 covers no time and adds nothing. The sums agree only if each step works out the
    // fading within its own interval.
    for (qint64 t = 16; t <= 400; t += 16)
        smoothTravel += smooth.step(t);
    for (qint64 t = 100; t <= 400; t += 100)
        choppyTravel += choppy.step(t);
    smoothTravel += smooth.step(400);  // both at 400 ms now
    QVERIFY(qAbs(smoothTravel.x() - choppyTravel.x()) < 1e-6);
    QVERIFY(qAbs(smoothTravel.y() - choppyTravel.y()) < 1e-6);
    QVERIFY(smoothTravel.x() > 0 && smoothTravel.y() < 0);  // it goes the way of the drag
}

void TestDragGlide::slowReleasesDoNotGlide()
{
    // The length of the vector decides, not its components: 12 and 16 make exactly 20, which is
    // just enough, though neither reaches 20 alone.
    QVERIFY(!DragGlide::isWorthStarting(QPointF(12, 15.9)));  // 19.99 px/s
    QVERIFY(DragGlide::isWorthStarting(QPointF(12, 16)));     // 20 px/s
    DragGlide glide(QPointF(25, 0), 0);
    QVERIFY(!glide.isOver());
    glide.step(100);
    QVERIFY(glide.isOver());  // 25 · c^0.1 ≈ 8 px/s
}

void TestDragGlide::endsAfterAStep_data()
{
    QTest::addColumn<QPointF>("velocity");
    QTest::addColumn<QPointF>("travelled");
    QTest::addColumn<bool>("viewMoved");
    QTest::addColumn<bool>("ends");
    // The first three rows are equally able to go on by speed. What ends a glide is having
    // travelled a visible distance without the view following, in either direction.
    QTest::newRow("fast, the view moved") << QPointF(0, 2000) << QPointF(0, 30) << true << false;
    QTest::newRow("fast, against an edge") << QPointF(0, 2000) << QPointF(0, 30) << false << true;
    QTest::newRow("fast sideways, against an edge") << QPointF(-900, 0) << QPointF(-12, 0) << false << true;
    // A step shorter than the view can show moves nothing, at no edge.
    QTest::newRow("a step too short to move the view") << QPointF(0, 2000) << QPointF(0, 0.005) << false << false;
    QTest::newRow("too slow, the view moved")
        << QPointF(0, DragGlide::kStopSpeed / 2) << QPointF(0, 0.2) << true << true;
}

void TestDragGlide::endsAfterAStep()
{
    QFETCH(QPointF, velocity);
    QFETCH(QPointF, travelled);
    QFETCH(bool, viewMoved);
    QFETCH(bool, ends);
    // No step is taken, so the velocity judged is the one given here.
    const DragGlide glide(velocity, 0);
    QCOMPARE(glide.endsAfter(travelled, viewMoved), ends);
}

QTEST_APPLESS_MAIN(TestDragGlide)
#include "tst_drag_glide.moc"
