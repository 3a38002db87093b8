/*
 * Checks that icons can be found by name, tinted, and rendered sharply at a given pixel ratio.
 * Images are requested directly and their pixels counted or compared, and the painting path is
 * checked against the same images, so both ways of drawing an icon have to agree. An unknown name
 * is expected to yield a null image and no painting, not an error.
 */
#include "theme/material_icon.h"

#include <QPainter>
#include <QtTest>

class TestMaterialIcon : public QObject {
    Q_OBJECT

private slots:
    void everyIconOfTheProgramIsThere_data();
    void everyIconOfTheProgramIsThere();
    void tintGivesTheRequestedColour_data();
    void tintGivesTheRequestedColour();
    void pictureIsMadeAtThePixelRatio();
    void paintIsCrispOnHighDensityDevices();
    void unknownNamePaintsNothing();
};

// Each name becomes one row and also its tag, so a failure names the icon. An icon that is newly
// used has to be added here to be covered.
void TestMaterialIcon::everyIconOfTheProgramIsThere_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"view_sidebar_outlined", "menu_open", "center_focus_strong", "touch_app", "pan_tool_alt", "pan_tool",
          "zoom_in", "zoom_out", "menu", "folder_open", "close", "info_outline", "open_in_new", "power_settings_new",
          "file_open", "arrow_upward", "arrow_downward", "verified_user", "error_filled"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMaterialIcon::everyIconOfTheProgramIsThere()
{
    QFETCH(QString, name);
    QVERIFY(MaterialIcon::exists(name));
    const QImage image = MaterialIcon::image(name, 24, Qt::black, 1);
    QCOMPARE(image.size(), QSize(24, 24));
    // Counts fully opaque pixels, because a picture of the right size could still be blank. More
    // than 20 of the 576 have to be solid.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += image.pixelColor(x, y).alpha() == 255 ? 1 : 0;
    QVERIFY2(opaque > 20, qPrintable(QString::number(opaque)));
}

void TestMaterialIcon::tintGivesTheRequestedColour_data()
{
    QTest::addColumn<QColor>("color");
    QTest::newRow("primary") << QColor::fromRgba(0xFF4A5D92);
    QTest::newRow("red accent") << QColor::fromRgba(0xFFFF5252);
    // The alpha 0xDD is 221, and 221 / 255 is about 0.87. This row shows that a translucent tint
    // limits the alpha of the whole picture.
    QTest::newRow("black at 87 %") << QColor::fromRgba(0xDD000000);
    QTest::newRow("white") << QColor(Qt::white);
}

void TestMaterialIcon::tintGivesTheRequestedColour()
{
    QFETCH(QColor, color);
    // Converted to a format without premultiplied alpha, so red, green and blue can be compared
    // with the tint directly, even at the edges.
    const QImage image =
        MaterialIcon::image(QStringLiteral("folder_open"), 48, color, 1).convertToFormat(QImage::Format_ARGB32);
    int full = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QVERIFY(pixel.alpha() <= color.alpha());
            if (pixel.alpha() == color.alpha()) {
                ++full;
                QCOMPARE(pixel.rgba(), color.rgba());
            } else if (pixel.alpha() > 96) {
                // Edges keep the hue: only their coverage is partial.
                QVERIFY(qAbs(pixel.red() - color.red()) <= 3 && qAbs(pixel.green() - color.green()) <= 3
                        && qAbs(pixel.blue() - color.blue()) <= 3);
            }
        }
    }
    QVERIFY(full > 100);
}

// The size argument is logical: 20 at ratio 2 gives 40 by 40 device pixels, and the image carries
// the ratio so that it still draws 20 wide.
void TestMaterialIcon::pictureIsMadeAtThePixelRatio()
{
    const QImage image = MaterialIcon::image(QStringLiteral("close"), 20, Qt::black, 2);
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.devicePixelRatio(), 2.0);
}

void TestMaterialIcon::paintIsCrispOnHighDensityDevices()
{
    // Painting onto a device of pixel ratio 2 copies the picture made for ratio 2 pixel for
    // pixel: nothing is drawn at ratio 1 and scaled up.
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the painter works in logical units: the 64 device pixels
    // become 32.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    MaterialIcon::paint(painter, QRectF(4, 6, 20, 20), QStringLiteral("zoom_in"), Qt::black);
    painter.end();
    const QImage expected = MaterialIcon::image(QStringLiteral("zoom_in"), 20, Qt::black, 2);
    // The logical rectangle (4, 6, 20, 20) covers (8, 12, 40, 40) in device pixels. Both images
    // need the same format, as QImage treats different formats as unequal.
    QCOMPARE(canvas.copy(8, 12, 40, 40), expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestMaterialIcon::unknownNamePaintsNothing()
{
    QVERIFY(!MaterialIcon::exists(QStringLiteral("no_such_icon")));
    QVERIFY(MaterialIcon::image(QStringLiteral("no_such_icon"), 24, Qt::black, 1).isNull());
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    MaterialIcon::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("no_such_icon"), Qt::black);
    painter.end();
    // A second canvas that was never painted on: comparing whole images catches even one stray
    // pixel.
    QImage white(32, 32, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QCOMPARE(canvas, white);
}

QTEST_MAIN(TestMaterialIcon)
#include "tst_material_icon.moc"
