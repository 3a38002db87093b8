#include "document_view/pixel_aligned_image.h"

#include <QTest>

// A screen image drawn where its page lies: pixel for pixel when it was made for that place, to
// within a pixel; scaled when it was made for another size. Where it lands pixel for pixel is
// told too, for what it hides.
class TestPixelAlignedImage : public QObject {
    Q_OBJECT

private slots:
    void drawsTheImageAsMadeOrScaled_data();
    void drawsTheImageAsMadeOrScaled();
};

namespace {
// Thin black lines on white: any filtering leaves grey pixels beside them.
QImage lines(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); x += 3)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

int greyPixels(const QImage& image, QRect area)
{
    int grey = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int level = qGray(image.pixel(x, y));
            grey += level > 0 && level < 255;
        }
    return grey;
}
}  // namespace

void TestPixelAlignedImage::drawsTheImageAsMadeOrScaled_data()
{
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPoint>("corner");  // device pixel where the image lands when drawn as made
    QTest::addColumn<bool>("asMade");
    QTest::newRow("fractional corner") << QRectF(10.3, 20.7, 90, 60) << 1.0 << QPoint(10, 21) << true;
    QTest::newRow("a rounding error small")
        << QRectF(10.5, 20, 89.9999999, 60.0000001) << 1.0 << QPoint(11, 20) << true;
    QTest::newRow("most of a pixel larger") << QRectF(10, 20, 90.8, 60.6) << 1.0 << QPoint(10, 20) << true;
    QTest::newRow("dense display") << QRectF(5.2, 10.1, 45, 30) << 2.0 << QPoint(10, 20) << true;
    QTest::newRow("made for another size") << QRectF(10, 20, 99, 66) << 1.0 << QPoint() << false;
}

void TestPixelAlignedImage::drawsTheImageAsMadeOrScaled()
{
    QFETCH(QRectF, target);
    QFETCH(qreal, dpr);
    QFETCH(QPoint, corner);
    QFETCH(bool, asMade);
    const QImage image = lines(QSize(90, 60));
    QImage canvas(QSize(160, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageInto(painter, target, image, dpr);
    }
    // What the view takes to be covered, so that it leaves out what lies under the image.
    const QRectF whole = wholePixelsOf(target, image, dpr);
    if (!asMade) {
        // Scaled into the target: filtered, so grey appears between the lines; its edges are
        // blended with what lies under them, so none of it counts as covered whole.
        QVERIFY(greyPixels(canvas, QRect(12, 22, 80, 40)) > 100);
        QVERIFY(whole.isEmpty());
        return;
    }
    QCOMPARE(whole, QRectF(QPointF(corner) / dpr, QSizeF(image.size()) / dpr));
    QCOMPARE(greyPixels(canvas, canvas.rect()), 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(canvas.pixel(corner + QPoint(x, y)), image.pixel(x, y));
    // Nothing drawn beside it.
    QCOMPARE(canvas.pixel(corner + QPoint(-1, 0)), qRgb(255, 255, 255));
}

QTEST_MAIN(TestPixelAlignedImage)
#include "tst_pixel_aligned_image.moc"
