// Page images come in shared-memory blocks the helper draws into again once the program has let
// their images go. An image the program holds never changes: not while another copy of it is
// held elsewhere, not while other pages are drawn, not after its helper has ended and another
// took over with blocks of the same numbers.

#include "engine/client/pdf_engine.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"

#include <QTest>
#include <csignal>

namespace {

// Large enough for the helper's pool, which leaves small images to blocks of their own.
const QSize kImageSize(700, 700);

// The number of pixels of `image` that are not `colour`, or -1 for an image of another size.
int pixelsOtherThan(const QImage& image, QRgb colour)
{
    if (image.size() != kImageSize)
        return -1;
    int others = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            others += row[x] != colour;
    }
    return others;
}

}  // namespace

class TestPdfEngineImageBlocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void anImageHeldKeepsItsPixelsWhileItsBlockIsDrawnIntoAgain();
    void anImageOfAnEndedHelperIsNeverHandedToTheNext();

private:
    PdfDocumentRef open(PdfEngine& engine, const QString& path);
    // The page image, with nothing else left holding it (the future and its result go).
    QImage render(PdfEngine& engine, const PdfDocumentRef& document);

    PdfFixtures _fixtures;
    QString _red;
    QString _blue;
};

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

void TestPdfEngineImageBlocks::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _red = _fixtures.translucentInk(QStringLiteral("red.pdf"), QColor(kRed), 1.0);
    _blue = _fixtures.translucentInk(QStringLiteral("blue.pdf"), QColor(kBlue), 1.0);
    QVERIFY(!_red.isEmpty() && !_blue.isEmpty());
}

PdfDocumentRef TestPdfEngineImageBlocks::open(PdfEngine& engine, const QString& path)
{
    QFuture<PdfOpenResult> opening = engine.open(path);
    return finishes(opening) ? opening.result().document : PdfDocumentRef();
}

QImage TestPdfEngineImageBlocks::render(PdfEngine& engine, const PdfDocumentRef& document)
{
    QFuture<QImage> future = engine.render(document, 0, kImageSize, {}, makeCancelFlag());
    return finishes(future) ? future.result() : QImage();
}

// The view and the first page's draw may each hold a copy of one image: the block goes back
// only once the last copy goes, and only then is it drawn into again.
void TestPdfEngineImageBlocks::anImageHeldKeepsItsPixelsWhileItsBlockIsDrawnIntoAgain()
{
    PdfEngine engine;
    const PdfDocumentRef red = open(engine, _red);
    const PdfDocumentRef blue = open(engine, _blue);
    QVERIFY(red && blue);

    QImage first = render(engine, red);
    QCOMPARE(pixelsOtherThan(first, kRed), 0);
    QImage heldElsewhere = first;
    first = QImage();
    const QImage second = render(engine, blue);
    QCOMPARE(pixelsOtherThan(second, kBlue), 0);
    QCOMPARE(pixelsOtherThan(heldElsewhere, kRed), 0);
    QCOMPARE(engine.activity().imagesInReusedBlocks, 0);
    QCOMPARE(engine.activity().imagesReleased, 0);

    // The red image's block goes back and takes the next image; the blue one, held, stays blue.
    // (The last copy of an image may go on the client's thread, with the promise it came through.)
    heldElsewhere = QImage();
    QTRY_COMPARE(engine.activity().imagesReleased, 1);
    QImage third = render(engine, red);
    QCOMPARE(engine.activity().imagesInReusedBlocks, 1);
    QCOMPARE(pixelsOtherThan(third, kRed), 0);
    QCOMPARE(pixelsOtherThan(second, kBlue), 0);

    // Page after page, with the image before held each time: the two blocks take turns.
    QImage held = std::move(third);
    for (int i = 0; i < 6; ++i) {
        const bool isRed = i % 2 == 1;
        QImage next = render(engine, isRed ? red : blue);
        QCOMPARE(pixelsOtherThan(next, isRed ? kRed : kBlue), 0);
        QCOMPARE(pixelsOtherThan(held, isRed ? kBlue : kRed), 0);
        QCOMPARE(pixelsOtherThan(second, kBlue), 0);
        held = next;
        QTRY_COMPARE(engine.activity().imagesReleased, 2 + i);
    }
    QCOMPARE(engine.activity().imagesInReusedBlocks, 6);
}

// The helper ends while the program holds an image of its block 1; the next helper draws its
// own block 1, which the program shows. When the first image goes, no block goes back to the
// new helper: drawn into, the image shown would change.
void TestPdfEngineImageBlocks::anImageOfAnEndedHelperIsNeverHandedToTheNext()
{
    PdfEngine engine;
    const PdfDocumentRef red = open(engine, _red);
    const PdfDocumentRef blue = open(engine, _blue);
    QVERIFY(red && blue);
    QImage ofTheHelperBefore = render(engine, red);
    QCOMPARE(pixelsOtherThan(ofTheHelperBefore, kRed), 0);

    const pid_t first = engine.activity().helper;
    QVERIFY(first > 0);
    QCOMPARE(::kill(first, SIGKILL), 0);
    QTRY_VERIFY(engine.activity().helper != first);
    const QImage shown = render(engine, blue);
    QCOMPARE(pixelsOtherThan(shown, kBlue), 0);
    QVERIFY(engine.activity().helper != first);
    // The program's own mapping keeps the ended helper's image as it was.
    QCOMPARE(pixelsOtherThan(ofTheHelperBefore, kRed), 0);

    ofTheHelperBefore = QImage();
    QTRY_COMPARE(engine.activity().imagesReleased, 1);
    const QImage next = render(engine, red);
    QCOMPARE(pixelsOtherThan(next, kRed), 0);
    QCOMPARE(pixelsOtherThan(shown, kBlue), 0);
    QCOMPARE(engine.activity().imagesInReusedBlocks, 0);
}

QTEST_MAIN(TestPdfEngineImageBlocks)
#include "tst_pdf_engine_image_blocks.moc"
