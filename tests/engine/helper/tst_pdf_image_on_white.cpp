/*
 * Checks how a transparent page image becomes an opaque one on white paper. The formula for one
 * pixel, pdfPixelOnWhite, is first held against worked values, and then serves as the measure for
 * pdfImageOnWhite, which treats whole images. Two generated images feed that second test: one runs
 * through every alpha value, the other has runs of equal pixels as a page does. The allocator
 * handed in decides where the result is drawn, and the last test covers allocators whose image
 * cannot be used.
 */
#include "engine/helper/pdf_image_on_white.h"

#include <QTest>
#include <vector>

// How the module's transparent page images are laid on white: each pixel exactly, and whole
// images in place, into an image made for them and into one whose rows are padded.
class TestPdfImageOnWhite : public QObject {
    Q_OBJECT

private slots:
    void eachPixelIsLaidOnWhite_data();
    void eachPixelIsLaidOnWhite();
    void everyRowIsLaidOnWhite_data();
    void everyRowIsLaidOnWhite();
    void anImageThatCannotBeMadeGivesNone();
};

void TestPdfImageOnWhite::eachPixelIsLaidOnWhite_data()
{
    QTest::addColumn<QRgb>("drawn");
    QTest::addColumn<QRgb>("shown");
    QTest::newRow("opaque black") << QRgb(0xFF000000) << QRgb(0xFF000000);
    QTest::newRow("opaque colour") << QRgb(0xFF123456) << QRgb(0xFF123456);
    QTest::newRow("not drawn") << QRgb(0x00000000) << QRgb(0xFFFFFFFF);
    QTest::newRow("transparent with a colour") << QRgb(0x00FF0000) << QRgb(0xFFFFFFFF);
    // Each channel is colour * alpha / 255 plus 255 - alpha for the white. Black at alpha 128
    // gives 0 + 127, which is 7F.
    QTest::newRow("half black") << QRgb(0x80000000) << QRgb(0xFF7F7F7F);
    // At alpha 1 the red is 1 + 254 = 255, while green and blue get only the white's 254, which is
    // FE.
    QTest::newRow("faintest red") << QRgb(0x01FF0000) << QRgb(0xFFFFFEFE);
    // The sum is rounded to the nearest value, not cut: 0x12 is 18, and 18 * 254 / 255 + 1 = 18.93
    // gives 19, which is 13 in hexadecimal.
    QTest::newRow("nearly opaque") << QRgb(0xFE123456) << QRgb(0xFF133557);
    QTest::newRow("under half") << QRgb(0x7F00FF80) << QRgb(0xFF80FFC0);
}

void TestPdfImageOnWhite::eachPixelIsLaidOnWhite()
{
    QFETCH(QRgb, drawn);
    QFETCH(QRgb, shown);
    QCOMPARE(pdfPixelOnWhite(drawn), shown);
}

namespace {

// Every alpha value with a few colours, over an odd width so that rows do not end evenly.
QImage everyAlpha(QImage::Format format)
{
    // 257 columns cover the alphas 0 to 255 and then 0 once more. The height has to equal the
    // number of colours below, as each row uses one of them.
    QImage image(257, 7, QImage::Format_ARGB32);
    const QRgb colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF0080, 0x00FF00, 0x808080, 0xABCDEF};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (QRgb(x % 256) << 24) | colours[y]);
    return image.convertToFormat(format);
}

// Rows as a page has them: runs of paper and of ink of many lengths, with edges between them, a
// run reaching each end of a row.
QImage pageLike(QImage::Format format)
{
    QImage image(301, 5, QImage::Format_ARGB32);
    const QRgb paper = 0x00000000;
    const QRgb ink = 0xFF102030;
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        for (int run = 1; x < image.width(); ++run) {
            // Row 0 begins with two pixels of paper, then three at alpha 2 * 37 % 254 + 1 = 75,
            // then four of ink. The formula stays within 1 to 254, so these edges are never fully
            // clear or fully opaque. Adding y shifts the pattern, so rows begin with different
            // kinds.
            const QRgb fill = (run + y) % 3 == 0   ? ink
                              : (run + y) % 3 == 1 ? paper
                                                   : QRgb(((run * 37) % 254 + 1) << 24);
            // Runs are 1 to 9 pixels long, and the second condition cuts the last one at the row's
            // end. The mask has no alpha bits, so the colour mixed in leaves the alpha as chosen
            // above.
            for (int i = 0; i < run % 9 + 1 && x < image.width(); ++i, ++x)
                image.setPixel(x, y, fill | (fill == paper ? 0 : 0x00405060 & QRgb(run * 0x010101)));
        }
    }
    return image.convertToFormat(format);
}

constexpr uchar kPadding = 0xA5;
// A multiple of 4, because QImage wants each row of a buffer given to it aligned to 32 bits.
constexpr int kPaddingBytes = 12;

}  // namespace

void TestPdfImageOnWhite::everyRowIsLaidOnWhite_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<QImage::Format>("drawnFormat");
    QTest::addColumn<bool>("asAPage");  // runs of paper and ink, else every alpha in turn
    QTest::newRow("in place") << "itself" << QImage::Format_ARGB32 << false;
    QTest::newRow("into an image made for it") << "made" << QImage::Format_ARGB32 << false;
    QTest::newRow("into padded rows") << "padded" << QImage::Format_ARGB32 << false;
    QTest::newRow("premultiplied, in place") << "itself" << QImage::Format_ARGB32_Premultiplied << false;
    QTest::newRow("premultiplied, into padded rows") << "padded" << QImage::Format_ARGB32_Premultiplied << false;
    QTest::newRow("runs, in place") << "itself" << QImage::Format_ARGB32 << true;
    QTest::newRow("runs, into an image made for it") << "made" << QImage::Format_ARGB32 << true;
    QTest::newRow("runs, into padded rows") << "padded" << QImage::Format_ARGB32 << true;
}

void TestPdfImageOnWhite::everyRowIsLaidOnWhite()
{
    QFETCH(QString, into);
    QFETCH(QImage::Format, drawnFormat);
    QFETCH(bool, asAPage);
    const QImage drawn = asAPage ? pageLike(drawnFormat) : everyAlpha(drawnFormat);
    // The expected values come from the image as converted, not from the colours first set:
    // premultiplying rounds colours at low alpha, and pdfImageOnWhite sees only what is left.
    const QImage straight = drawn.convertToFormat(QImage::Format_ARGB32);

    std::vector<uchar> buffer;
    qsizetype stride = 0;
    // Stays empty for "itself", which is how the function is told to work in place.
    PdfImageAllocator allocate;
    if (into == QLatin1String("made")) {
        allocate = [](QSize size) { return QImage(size, QImage::Format_ARGB32_Premultiplied); };
    } else if (into == QLatin1String("padded")) {
        // Buffer and stride are captured by reference, as the checks at the end need them. The
        // QImage made here only borrows the buffer, which is declared before `shown` and so
        // outlives it.
        allocate = [&buffer, &stride](QSize size) {
            stride = size.width() * 4 + kPaddingBytes;
            buffer.assign(size_t(stride * size.height()), kPadding);
            return QImage(buffer.data(), size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied);
        };
    }

    const QImage shown = pdfImageOnWhite(drawn, allocate);
    QCOMPARE(shown.size(), drawn.size());
    QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // The results are opaque, so reading a premultiplied pixel back changes nothing and
            // the two can be compared exactly.
            const QRgb expected = pdfPixelOnWhite(straight.pixel(x, y));
            if (shown.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    if (into == QLatin1String("padded")) {
        // constBits is needed here, since bits could detach the image and give the address of a
        // copy.
        QCOMPARE(shown.constBits(), buffer.data());  // drawn where it was asked to be
        // The fill value must survive in the 12 bytes after each row's pixels: 257 * 4 = 1028
        // bytes are drawn and the next row starts at 1040. A loop that took the rows as one
        // unbroken block would overwrite them.
        for (int y = 0; y < shown.height(); ++y)
            for (int i = 0; i < kPaddingBytes; ++i)
                QCOMPARE(buffer[size_t(y * stride + shown.width() * 4 + i)], kPadding);
    }
}

// Whatever goes wrong, the answer is a null image that the caller can test for. The cases are an
// allocator that gives nothing, one that gives half the size asked for, one with 16-bit pixels,
// and a null image to begin with.
void TestPdfImageOnWhite::anImageThatCannotBeMadeGivesNone()
{
    const QImage drawn = everyAlpha(QImage::Format_ARGB32);
    QVERIFY(pdfImageOnWhite(drawn, [](QSize) { return QImage(); }).isNull());
    QVERIFY(pdfImageOnWhite(drawn, [](QSize size) { return QImage(size / 2, QImage::Format_ARGB32); }).isNull());
    QVERIFY(pdfImageOnWhite(drawn, [](QSize size) { return QImage(size, QImage::Format_RGB16); }).isNull());
    QVERIFY(pdfImageOnWhite(QImage()).isNull());
}

QTEST_GUILESS_MAIN(TestPdfImageOnWhite)
#include "tst_pdf_image_on_white.moc"
