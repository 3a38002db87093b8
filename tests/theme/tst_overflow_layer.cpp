/*
 * Exercises a layer that paints beyond the bounds of a host widget, either below the host or above
 * its siblings. The tests use a blue host on a white parent with a red halo, so one pixel tells
 * which of the three is on top at a point. The layer has to follow its host's geometry, visibility
 * and parent by itself, and has to disappear when the host is deleted.
 */
#include "support/pixel_probe.h"
#include "theme/overflow_layer.h"

#include <QPainter>
#include <QtTest>

namespace {

// The painter's origin is the host's top left corner, so the halo starts at negative coordinates.
// The host's size is read at paint time and stays right after a resize. The overhang has to match
// the reach, as it makes the layer large enough to show the halo.
OverflowLayer* redHalo(QWidget* host, OverflowLayer::Stacking stacking, int reach)
{
    auto* layer = new OverflowLayer(host, stacking, [host, reach](QPainter& painter) {
        painter.fillRect(QRect(QPoint(-reach, -reach), host->size() + QSize(2 * reach, 2 * reach)), Qt::red);
    });
    layer->setOverhang(QMarginsF(reach, reach, reach, reach));
    return layer;
}

}  // namespace

class TestOverflowLayer : public QObject {
    Q_OBJECT

private slots:
    void paintsAroundTheHost_data();
    void paintsAroundTheHost();
    void followsMovesAndVisibility();
    void followsTheHostToAnotherParent();
    void goesAwayWithItsHost();
};

void TestOverflowLayer::paintsAroundTheHost_data()
{
    QTest::addColumn<int>("stacking");
    QTest::addColumn<QColor>("insideHost");
    // The stacking travels as an int, which needs no metatype, and is cast back in the test.
    QTest::newRow("below the host") << int(OverflowLayer::Stacking::BelowHost) << QColor(Qt::blue);
    QTest::newRow("above the siblings") << int(OverflowLayer::Stacking::AboveSiblings) << QColor(Qt::red);
}

void TestOverflowLayer::paintsAroundTheHost()
{
    QFETCH(int, stacking);
    QFETCH(QColor, insideHost);
    SolidBackdrop parent(Qt::white);
    parent.resize(200, 200);
    auto* host = new SolidBackdrop(Qt::blue, &parent);
    host->setGeometry(50, 50, 40, 40);
    redHalo(host, static_cast<OverflowLayer::Stacking>(stacking), 10);
    parent.show();
    const QImage image = pixels::grab(&parent);
    QCOMPARE(image.pixelColor(70, 70), insideHost);
    // The host covers 50 to 89 and a reach of 10 widens that to 40 to 99. So 45 and 95 lie in the
    // halo, while 38 and 101 lie just outside it.
    QCOMPARE(image.pixelColor(45, 70), QColor(Qt::red));
    QCOMPARE(image.pixelColor(95, 95), QColor(Qt::red));
    QCOMPARE(image.pixelColor(38, 70), QColor(Qt::white));
    QCOMPARE(image.pixelColor(101, 70), QColor(Qt::white));
}

void TestOverflowLayer::followsMovesAndVisibility()
{
    SolidBackdrop parent(Qt::white);
    parent.resize(200, 200);
    auto* host = new SolidBackdrop(Qt::blue, &parent);
    host->setGeometry(50, 50, 40, 40);
    OverflowLayer* layer = redHalo(host, OverflowLayer::Stacking::BelowHost, 10);
    parent.show();
    host->setGeometry(120, 20, 30, 60);
    // Ten more on each side of (120, 20, 30, 60): the origin moves to (110, 10) and the size grows
    // by 20 to 50 by 80.
    QCOMPARE(layer->geometry(), QRect(110, 10, 50, 80));
    QCOMPARE(pixels::grab(&parent).pixelColor(45, 70), QColor(Qt::white));
    host->hide();
    QVERIFY(!layer->isVisible());
    host->show();
    QVERIFY(layer->isVisible());
}

void TestOverflowLayer::followsTheHostToAnotherParent()
{
    SolidBackdrop first(Qt::white);
    SolidBackdrop second(Qt::white);
    auto* host = new SolidBackdrop(Qt::blue, &first);
    host->setGeometry(50, 50, 40, 40);
    OverflowLayer* layer = redHalo(host, OverflowLayer::Stacking::BelowHost, 10);
    host->setParent(&second);
    // Changing the parent hides a widget, so the host has to be shown again.
    host->show();
    QCOMPARE(layer->parentWidget(), &second);
    QCOMPARE(layer->geometry(), QRect(40, 40, 60, 60));
}

void TestOverflowLayer::goesAwayWithItsHost()
{
    SolidBackdrop parent(Qt::white);
    parent.resize(200, 200);
    auto* host = new SolidBackdrop(Qt::blue, &parent);
    QPointer<OverflowLayer> layer = redHalo(host, OverflowLayer::Stacking::AboveSiblings, 10);
    parent.show();
    delete host;
    // Right after the host is gone the layer may still exist, waiting to be deleted, but it must
    // no longer be visible. The next line lets the event loop finish the job.
    QVERIFY(!layer || !layer->isVisible());
    QTRY_VERIFY(layer.isNull());

    // Both deleted together with their parent.
    auto* parent2 = new SolidBackdrop(Qt::white);
    auto* host2 = new SolidBackdrop(Qt::blue, parent2);
    QPointer<OverflowLayer> layer2 = redHalo(host2, OverflowLayer::Stacking::BelowHost, 10);
    // Here host and layer are destroyed as children of one parent, so the layer must survive
    // either order of destruction without being deleted twice.
    delete parent2;
    QCoreApplication::processEvents();
    QVERIFY(layer2.isNull());
}

QTEST_MAIN(TestOverflowLayer)
#include "tst_overflow_layer.moc"
