#include "theme/image_blur.h"
#include "theme/shadow.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

class TestShadow : public QObject {
    Q_OBJECT

private slots:
    void blurSpreadsLikeAGaussian_data();
    void blurSpreadsLikeAGaussian();
    void shadowFadesOutWithinItsExtent();
    void shadowFollowsItsOffset();
    void elevationRaisesTheShadow();
};

void TestShadow::blurSpreadsLikeAGaussian_data()
{
    QTest::addColumn<double>("sigma");
    QTest::newRow("2") << 2.0;
    QTest::newRow("4.5") << 4.5;
    QTest::newRow("12") << 12.0;
}

void TestShadow::blurSpreadsLikeAGaussian()
{
    QFETCH(double, sigma);
    // A bar of opaque black, one pixel wide, blurred: its profile across keeps the bar's
    // weight, peaks at the bar and spreads with the given standard deviation.
    const int size = 161;
    const int centre = size / 2;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        image.setPixelColor(centre, y, Qt::black);
    gaussianBlur(image, sigma);

    const int row = centre;
    double total = 0;
    double variance = 0;
    int peak = 0;  // the highest value, first from the left
    for (int x = 0; x < size; ++x) {
        const int alpha = image.pixelColor(x, row).alpha();
        total += alpha;
        variance += alpha * double(x - centre) * double(x - centre);
        if (alpha > image.pixelColor(peak, row).alpha())
            peak = x;
        QCOMPARE(alpha, image.pixelColor(2 * centre - x, row).alpha());  // symmetric
    }
    QCOMPARE(image.pixelColor(centre, row).alpha(), image.pixelColor(peak, row).alpha());
    QVERIFY2(qAbs(total - 255) < 255 * 0.06, qPrintable(QString::number(total)));
    const double measured = std::sqrt(variance / total);
    QVERIFY2(qAbs(measured - sigma) < sigma * 0.1 + 0.3, qPrintable(QString::number(measured)));
}

void TestShadow::shadowFadesOutWithinItsExtent()
{
    const BoxShadow shadow{QColor(0, 0, 0, 128), QPointF(0, 0), 10, 0};
    QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QRectF shape(100, 100, 100, 100);
    paintBoxShadow(painter, shape, 8, shadow);
    painter.end();
    // Full strength in the middle of the shape, half at its edge, nothing past the extent.
    QCOMPARE(canvas.pixelColor(150, 150).alpha(), 128);
    QVERIFY(qAbs(canvas.pixelColor(99, 150).alpha() - 64) <= 8);
    const int reach = static_cast<int>(shadow.extent().left());
    QCOMPARE(canvas.pixelColor(100 - reach - 1, 150).alpha(), 0);
    QVERIFY(canvas.pixelColor(100 - reach / 2, 150).alpha() > 0);
}

void TestShadow::shadowFollowsItsOffset()
{
    const BoxShadow shadow{QColor(0, 0, 0, 255), QPointF(0, 10), 4, 0};
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    paintBoxShadow(painter, QRectF(50, 50, 100, 100), 0, shadow);
    painter.end();
    // Below the shape the shadow reaches further than above it.
    QVERIFY(canvas.pixelColor(100, 155).alpha() > 200);
    QCOMPARE(canvas.pixelColor(100, 45).alpha(), 0);
    QVERIFY(shadow.extent().bottom() > shadow.extent().top() + 15);
}

void TestShadow::elevationRaisesTheShadow()
{
    QVERIFY(elevationShadows(0).isEmpty());
    qreal previous = 0;
    for (qreal elevation : {1.0, 2.0, 3.0, 6.0, 8.0, 12.0}) {
        const qreal reach = shadowExtent(elevationShadows(elevation)).bottom();
        QVERIFY2(reach > previous, qPrintable(QString::number(elevation)));
        previous = reach;
    }
    // Half a level fades the first level's shadow in instead of shrinking it.
    const QList<BoxShadow> half = elevationShadows(0.5);
    const QList<BoxShadow> one = elevationShadows(1);
    QCOMPARE(half.size(), one.size());
    QVERIFY(half.first().color.alpha() < one.first().color.alpha());
}

QTEST_MAIN(TestShadow)
#include "tst_shadow.moc"
