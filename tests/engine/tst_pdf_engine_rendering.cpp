// The engine drawing pages: the whole page on opaque white, partly transparent ink laid on
// that white, pages turned by their /Rotate entry drawn as shown, and a clip of a page drawn
// as that part of the whole page's image.

#include "engine/client/pdf_engine.h"
#include "support/engine_requests.h"
#include "support/engine_test_files.h"
#include "support/page_ink.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QTest>
#include <array>

using namespace page_ink;

// Judges page images by where their dark pixels fall and by sampled colours, with no stored
// reference pictures. initTestCase() writes the documents once and keeps their paths in the
// members; init() then holds each test back until the engine has closed the documents of the one
// before. A test opens a path, asks for an image of page size times scale, and compares it with an
// area known from the fixtures or with a second render. The _data() functions feed the tests
// through columns fetched by name, so names and types must agree within each pair.
class TestPdfEngineRendering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rendersTheWholePageOnWhite();
    void translucentInkIsLaidOnWhite_data();
    void translucentInkIsLaidOnWhite();
    void rendersTheTurnedPageAsShown_data();
    void rendersTheTurnedPageAsShown();
    void clippedRenderMatchesTheWholePage_data();
    void clippedRenderMatchesTheWholePage();

private:
    PdfFixtures _fixtures;
    QString _a4;
    QString _denseText;
    // Indexed by rotation / 90: entry 0 is the upright page, entry 3 the one turned by 270.
    std::array<QString, 4> _turned;
};

void TestPdfEngineRendering::initTestCase()
{
    // A check that fails in initTestCase() makes Qt Test skip the test functions, so none of them
    // starts with half of the paths set.
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());
    _denseText = engine_test_files::writeDensePage(_fixtures);
    QVERIFY(!_denseText.isEmpty());
    _turned = engine_test_files::writeTurnedPages(_fixtures);
    QVERIFY(!_turned[0].isEmpty());
    // Turned pages may be missing without the qpdf tool, and their rows are then skipped; with the
    // tool, an empty path is an error.
    if (PdfFixtures::hasQpdfTool()) {
        for (int quarter = 1; quarter < 4; ++quarter)
            QVERIFY(!_turned[quarter].isEmpty());
    }
}

void TestPdfEngineRendering::init()
{
    // Documents of the previous test close once their releases reach the engine's thread.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

void TestPdfEngineRendering::rendersTheWholePageOnWhite()
{
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    const qreal scale = 1.5;
    // toSize() rounds: 892.5 x 1263 becomes 893 x 1263.
    const QSize size = (QSizeF(595, 842) * scale).toSize();
    // Pages count from 0, so this is the second of the file's two pages.
    const QImage image = renderOrFail(opened.document, 1, size);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.depth(), 32);

    const QRect text = toPixels(PdfFixtures::lineArea(0, 595), scale);
    QVERIFY(darkPixelsIn(image, text) > 20);
    QVERIFY(darkBounds(image).isValid());
    // The bounds take in the dark pixels of the whole image, so ink outside the line fails here;
    // two pixels of slack cover rounding and smoothed edges.
    QVERIFY(text.adjusted(-2, -2, 2, 2).contains(darkBounds(image)));
    // Away from the text everything is opaque white.
    for (int y = text.bottom() + 3; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 5)
            QCOMPARE(image.pixel(x, y), qRgba(255, 255, 255, 255));
}

void TestPdfEngineRendering::translucentInkIsLaidOnWhite_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QColor>("shown");
    // Half of the white stays: 255 * 0.5 = 127.5 in each channel.
    QTest::newRow("black at half") << QColor(Qt::black) << 0.5 << QColor(127, 127, 127);
    // Red stays full, while green and blue keep three quarters of the white: 255 * 0.75 = 191.25.
    QTest::newRow("red at a quarter") << QColor(Qt::red) << 0.25 << QColor(255, 191, 191);
    QTest::newRow("blue, opaque") << QColor(Qt::blue) << 1.0 << QColor(Qt::blue);
}

// What the module draws partly transparent shows as it would on paper: blended with the white
// of the page, never darker, and opaque.
void TestPdfEngineRendering::translucentInkIsLaidOnWhite()
{
    QFETCH(QColor, ink);
    QFETCH(qreal, opacity);
    QFETCH(QColor, shown);
    const QString path = _fixtures.translucentInk(QStringLiteral("ink.pdf"), ink, opacity);
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    const QImage image = renderOrFail(opened.document, 0, QSize(100, 100));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb centre = image.pixel(50, 50);
    // pixel() undoes the premultiplication, so the colours alone would not tell that the image is
    // opaque.
    QCOMPARE(qAlpha(centre), 255);
    // A difference of 2 per channel leaves room for rounding, such as 127 or 128 for 127.5.
    QVERIFY2(qAbs(qRed(centre) - shown.red()) <= 2 && qAbs(qGreen(centre) - shown.green()) <= 2
                 && qAbs(qBlue(centre) - shown.blue()) <= 2,
             qPrintable(QStringLiteral("shown as #%1").arg(centre & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
}

void TestPdfEngineRendering::rendersTheTurnedPageAsShown_data()
{
    engine_test_files::addQuarterTurnRows();
}

void TestPdfEngineRendering::rendersTheTurnedPageAsShown()
{
    QFETCH(int, rotation);
    const QString path = _turned[rotation / 90];
    if (path.isEmpty())
        QSKIP("the qpdf tool is missing");
    const QSizeF upright(300, 400);
    // A quarter turn swaps the sides: 90 and 270 show 400 x 300, 0 and 180 show 300 x 400.
    const QSizeF shown = rotation % 180 == 0 ? upright : upright.transposed();

    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.firstPage.size, shown);
    // Rendering needs no rotation from the file's structure: the module turns the page.
    const qreal scale = 2;
    const QImage image = renderOrFail(opened.document, 0, (shown * scale).toSize());
    QCOMPARE(image.size(), (shown * scale).toSize());
    // The line's area is known on the upright page, so it is turned first, using the upright size,
    // and scaled to pixels afterwards.
    const QRect text = toPixels(turned(PdfFixtures::lineArea(0, upright.width()), upright, rotation), scale);
    QVERIFY(darkPixelsIn(image, text) > 20);
    QVERIFY(text.adjusted(-2, -2, 2, 2).contains(darkBounds(image)));
}

void TestPdfEngineRendering::clippedRenderMatchesTheWholePage_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<qreal>("scale");
    // In pixels of the scaled whole page, not in points. A clip must lie inside that image and
    // touch some text.
    QTest::addColumn<QRect>("clip");
    QTest::newRow("near the origin at 2x") << 0 << 2.0 << QRect(40, 40, 400, 120);
    QTest::newRow("far from the origin at 4x") << 0 << 4.0 << QRect(1200, 2600, 300, 200);
    QTest::newRow("odd sizes at 3.3x") << 0 << 3.3 << QRect(777, 1500, 251, 97);
    QTest::newRow("turned page near its text") << 90 << 3.0 << QRect(950, 80, 200, 300);
    QTest::newRow("turned page far out") << 270 << 4.0 << QRect(100, 900, 180, 260);
}

void TestPdfEngineRendering::clippedRenderMatchesTheWholePage()
{
    QFETCH(int, rotation);
    QFETCH(qreal, scale);
    QFETCH(QRect, clip);
    QString path = _denseText;
    QSizeF shown(595, 842);
    if (rotation != 0) {
        if (!PdfFixtures::hasQpdfTool())
            QSKIP("the qpdf tool is missing");
        path = _fixtures.rotated(_denseText, QStringLiteral("dense%1.pdf").arg(rotation), rotation);
        // Right for the 90 and 270 of the rows; a row with 180 would have to keep the size.
        shown.transpose();
    }
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    const QSize pageImageSize = (shown * scale).toSize();

    const QImage whole = renderOrFail(opened.document, 0, pageImageSize);
    // The size passed is still that of the whole page, which sets the scale; the clip only picks
    // the part returned.
    const QImage part = renderOrFail(opened.document, 0, pageImageSize, clip);
    QCOMPARE(part.size(), clip.size());
    QCOMPARE(part.depth(), 32);
    const QImage expected = whole.copy(clip);
    const QRect partInk = darkBounds(part);
    const QRect expectedInk = darkBounds(expected);
    // Without ink in the clip, two blank images would agree and prove nothing.
    QVERIFY2(expectedInk.isValid(), "the clip should hold some text");
    QVERIFY2(qAbs(partInk.left() - expectedInk.left()) <= 1 && qAbs(partInk.top() - expectedInk.top()) <= 1
                 && qAbs(partInk.right() - expectedInk.right()) <= 1
                 && qAbs(partInk.bottom() - expectedInk.bottom()) <= 1,
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(partInk.x())
                            .arg(partInk.y())
                            .arg(partInk.width())
                            .arg(partInk.height())
                            .arg(expectedInk.x())
                            .arg(expectedInk.y())
                            .arg(expectedInk.width())
                            .arg(expectedInk.height())));
    // Counts pixels whose grey differs by more than 96 of 255, so slight differences in smoothing
    // pass. This looks inside the ink, where the bounds above cannot tell.
    int differing = 0;
    for (int y = 0; y < clip.height(); ++y)
        for (int x = 0; x < clip.width(); ++x)
            differing += qAbs(qGray(part.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96;
    // One pixel in a hundred may differ: 480 of the 48000 in a 400 x 120 clip.
    QVERIFY2(differing <= clip.width() * clip.height() / 100, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestPdfEngineRendering)
#include "tst_pdf_engine_rendering.moc"
