// The engine reading text: each character with its box on the page as shown (turned pages,
// boxes moved off the origin, a dense page), the text kept when the boxes run out of time,
// the plain texts a copy reads, and the permission word that says whether text may be taken.

#include "engine/client/pdf_engine.h"
#include "support/engine_requests.h"
#include "support/engine_test_files.h"
#include "support/engine_wait.h"
#include "support/page_ink.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <array>

using namespace page_ink;
using engine_test_files::denseLine;

class TestPdfEngineText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readsTextWithBoxesOnThePageAsShown_data();
    void readsTextWithBoxesOnThePageAsShown();
    void readsEveryBoxOfADensePage();
    void textOutlastsItsBoxBudget();
    void aTextReadGivesWayToMoreUrgentWork_data();
    void aTextReadGivesWayToMoreUrgentWork();
    void placesTextOfPagesWithMovedBoxes_data();
    void placesTextOfPagesWithMovedBoxes();
    void plainTextsAreTheTextsWithoutBoxes();

    void permissionWord_data();
    void permissionWord();

private:
    PdfFixtures _fixtures;
    QString _a4;
    QString _denseText;
    std::array<QString, 4> _turned;
};

void TestPdfEngineText::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());
    _denseText = engine_test_files::writeDensePage(_fixtures);
    QVERIFY(!_denseText.isEmpty());
    _turned = engine_test_files::writeTurnedPages(_fixtures);
    QVERIFY(!_turned[0].isEmpty());
    if (PdfFixtures::hasQpdfTool()) {
        for (int quarter = 1; quarter < 4; ++quarter)
            QVERIFY(!_turned[quarter].isEmpty());
    }
}

void TestPdfEngineText::init()
{
    // Documents of the previous test close once their releases reach the engine's thread.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

void TestPdfEngineText::readsTextWithBoxesOnThePageAsShown_data()
{
    engine_test_files::addQuarterTurnRows();
}

void TestPdfEngineText::readsTextWithBoxesOnThePageAsShown()
{
    QFETCH(int, rotation);
    const QString path = _turned[rotation / 90];
    if (path.isEmpty())
        QSKIP("the qpdf tool is missing");
    const QSizeF upright(300, 400);
    const QSizeF shown = rotation % 180 == 0 ? upright : upright.transposed();
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);

    QFuture<PdfPageText> reading = testEngine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();
    QCOMPARE(text.chars.size(), text.text.size());
    // The engine orders the characters of an upside-down line from the left as shown,
    // so only the letters are compared here; where each one lies is checked below.
    const QString label = PdfFixtures::pageLabel(0);
    QString sortedText = text.text.simplified();
    QString sortedLabel = label;
    std::sort(sortedText.begin(), sortedText.end());
    std::sort(sortedLabel.begin(), sortedLabel.end());
    QCOMPARE(sortedText, sortedLabel);

    const QRectF band = turned(PdfFixtures::lineArea(0, upright.width()), upright, rotation).adjusted(-2, -2, 2, 2);
    for (int i = 0; i < text.chars.size(); ++i) {
        const PdfTextChar& character = text.chars[i];
        QCOMPARE(character.character, text.text[i]);
        if (character.character.isSpace())
            continue;
        QVERIFY2(!character.box.isEmpty(), qPrintable(QString(character.character)));
        QVERIFY(QRectF(QPointF(0, 0), shown).contains(character.box));
        QVERIFY(band.contains(character.box));
    }
    // Each letter's box lies where that letter was drawn: in the order of the label,
    // following the line's direction on the turned page.
    const QPointF direction = rotation == 0     ? QPointF(1, 0)
                              : rotation == 90  ? QPointF(0, 1)
                              : rotation == 180 ? QPointF(-1, 0)
                                                : QPointF(0, -1);
    QList<QPointF> centres;
    for (QChar letter : label) {
        if (letter.isSpace())
            continue;
        const qsizetype at = text.text.indexOf(letter);
        QVERIFY(at >= 0);
        centres << text.chars[at].box.center();
    }
    for (int i = 1; i < centres.size(); ++i)
        QVERIFY(QPointF::dotProduct(centres[i] - centres[i - 1], direction) > 0);
}

void TestPdfEngineText::readsEveryBoxOfADensePage()
{
    // Without a time limit, so that a busy machine cannot leave boxes out.
    const int budgetBefore = testEngine().textBoxBudgetMs();
    testEngine().setTextBoxBudgetMs(-1);
    const auto restore = qScopeGuard([budgetBefore] { testEngine().setTextBoxBudgetMs(budgetBefore); });
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QElapsedTimer timer;
    timer.start();
    QFuture<PdfPageText> reading = testEngine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();
    qInfo("read %lld characters with their boxes in %lld ms", qlonglong(text.text.size()), timer.elapsed());

    // Each line's characters lie in that line's band, left to right.
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 36);
    int index = 0;
    for (int line = 0; line < lines.size(); ++line) {
        QCOMPARE(lines[line].trimmed(), denseLine(line));
        const QRectF band = PdfFixtures::lineArea(line, 595).adjusted(-2, -2, 2, 2);
        qreal previousX = -1;
        for (int k = 0; k < lines[line].size(); ++k, ++index) {
            const PdfTextChar& character = text.chars[index];
            if (character.character.isSpace())
                continue;
            QVERIFY2(band.contains(character.box),
                     qPrintable(QStringLiteral("'%1' of line %2").arg(character.character).arg(line)));
            QVERIFY(character.box.center().x() > previousX);
            previousX = character.box.center().x();
        }
        ++index;  // the line break
    }
}

// A page's text with boxes takes one search of the page per distinct character: a page image
// asked for meanwhile is drawn between two of them, and the reading then goes on where it was,
// to every box.
void TestPdfEngineText::aTextReadGivesWayToMoreUrgentWork_data()
{
    QTest::addColumn<bool>("pageSizes");
    QTest::newRow("an image of a page in view") << false;
    QTest::newRow("page sizes") << true;
}

void TestPdfEngineText::aTextReadGivesWayToMoreUrgentWork()
{
    QFETCH(bool, pageSizes);
    PdfEngine engine;
    engine.setTextBoxBudgetMs(-1);
    QFuture<PdfOpenResult> opening = engine.open(_denseText);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    QFuture<PdfPageText> reading = engine.readText(document, 0);
    QTRY_COMPARE(engine.activity().textReadsSent, 1);
    if (pageSizes) {
        QFuture<QList<PdfPageInfo>> sizes = engine.readPageInfos(document, 0);
        AWAIT(sizes);
        QCOMPARE(sizes.result().size(), 1);
        QVERIFY2(!reading.isFinished(), "the page sizes waited for the whole text");
    } else {
        QFuture<QImage> image = engine.render(document, 0, QSize(60, 85), {}, makeCancelFlag());
        AWAIT(image);
        QVERIFY(!image.result().isNull());
        QVERIFY2(!reading.isFinished(), "the page image waited for the whole text");
    }
    AWAIT(reading);
    QVERIFY(engine.activity().textReadsSent >= 2);
    const PdfPageText text = reading.result();
    QCOMPARE(text.text.split(QLatin1Char('\n')).size(), 36);
    for (const PdfTextChar& character : text.chars)
        QVERIFY2(character.character.isSpace() || !character.box.isEmpty(), qPrintable(QString(character.character)));
}

void TestPdfEngineText::textOutlastsItsBoxBudget()
{
    const int budgetBefore = testEngine().textBoxBudgetMs();
    testEngine().setTextBoxBudgetMs(0);
    const auto restore = qScopeGuard([budgetBefore] { testEngine().setTextBoxBudgetMs(budgetBefore); });
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QFuture<PdfPageText> reading = testEngine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();

    // All of the text is there, one entry per character, with no box found in time.
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 36);
    for (int line = 0; line < lines.size(); ++line)
        QCOMPARE(lines[line].trimmed(), denseLine(line));
    QCOMPARE(text.chars.size(), text.text.size());
    for (qsizetype i = 0; i < text.chars.size(); ++i) {
        QCOMPARE(text.chars[i].character, text.text.at(i));
        QVERIFY2(text.chars[i].box.isEmpty(), qPrintable(QString::number(i)));
    }
}

void TestPdfEngineText::placesTextOfPagesWithMovedBoxes_data()
{
    QTest::addColumn<QByteArray>("pageEntries");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("band");  // where "Offset" lies on the page as shown
    QTest::addColumn<QPointF>("direction");
    // The text starts at (150, 600) in page space, 20 points high.
    QTest::newRow("media box away from the origin") << QByteArray("/MediaBox [100 200 500 700]") << QSizeF(400, 500)
                                                    << 0 << QRectF(48, 76, 120, 32) << QPointF(1, 0);
    QTest::newRow("crop box inside the media box") << QByteArray("/MediaBox [0 0 600 800] /CropBox [100 100 500 700]")
                                                   << QSizeF(400, 600) << 0 << QRectF(48, 76, 120, 32) << QPointF(1, 0);
    QTest::newRow("moved media box, turned") << QByteArray("/MediaBox [100 200 500 700] /Rotate 90") << QSizeF(500, 400)
                                             << 90 << QRectF(392, 48, 32, 120) << QPointF(0, 1);
}

void TestPdfEngineText::placesTextOfPagesWithMovedBoxes()
{
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without the qpdf library, which tells where a page's boxes lie");
#endif
    QFETCH(QByteArray, pageEntries);
    QFETCH(QSizeF, shown);
    QFETCH(int, rotation);
    QFETCH(QRectF, band);
    QFETCH(QPointF, direction);
    const QString path = _fixtures.handWritten(QString::fromLatin1(QTest::currentDataTag()) + ".pdf", pageEntries,
                                               "BT /F1 20 Tf 150 600 Td (Offset) Tj ET");
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.firstPage.size, shown);
    QCOMPARE(firstPageRotation(opened.document), rotation);

    QFuture<PdfPageText> reading = testEngine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();
    QCOMPARE(text.text, QStringLiteral("Offset"));
    for (int i = 0; i < text.chars.size(); ++i) {
        QVERIFY2(band.contains(text.chars[i].box), qPrintable(QString(text.chars[i].character)));
        if (i > 0)
            QVERIFY(QPointF::dotProduct(text.chars[i].box.center() - text.chars[i - 1].box.center(), direction) > 0);
    }

    const qreal scale = 2;
    const QImage image = renderOrFail(opened.document, 0, (shown * scale).toSize());
    QVERIFY(darkPixelsIn(image, toPixels(band, scale)) > 20);
    QVERIFY(toPixels(band, scale).contains(darkBounds(image)));
}

// A copy reads the pages it covers without boxes. With batches of one page each (no time for
// more), the engine asks for the rest itself and answers every page once, each the text read
// with boxes, up to the last page there is.
void TestPdfEngineText::plainTextsAreTheTextsWithoutBoxes()
{
    const int pages = 5;
    const QString path = _fixtures.uniform(QStringLiteral("five.pdf"), pages);
    QVERIFY(!path.isEmpty());
    PdfEngine::Options pageByPage;
    pageByPage.plainTextBatchMs = 0;
    PdfEngine engine(pageByPage);
    QFuture<PdfOpenResult> opening = engine.open(path);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    QFuture<QStringList> reading = engine.readPlainTexts(document, 1, pages + 10);
    AWAIT(reading);
    const QStringList texts = reading.result();
    QCOMPARE(texts.size(), pages - 1);
    for (int page = 1; page < pages; ++page) {
        QFuture<PdfPageText> withBoxes = engine.readText(document, page);
        AWAIT(withBoxes);
        QCOMPARE(texts[page - 1], withBoxes.result().text);
        QVERIFY2(texts[page - 1].contains(PdfFixtures::pageLabel(page)), qPrintable(texts[page - 1]));
    }
    QFuture<QStringList> pastTheEnd = engine.readPlainTexts(document, pages, pages + 3);
    QFuture<QStringList> none = engine.readPlainTexts(PdfDocumentRef(), 0, 3);
    AWAIT(pastTheEnd);
    AWAIT(none);
    QVERIFY(pastTheEnd.result().isEmpty());
    QVERIFY(none.result().isEmpty());
}

void TestPdfEngineText::permissionWord_data()
{
    QTest::addColumn<QStringList>("restrictions");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("printBit");
    QTest::addColumn<bool>("extractBit");
    QTest::newRow("unencrypted") << QStringList() << false << false << false;
    QTest::newRow("no extraction") << QStringList{"--extract=n"} << true << true << false;
    QTest::newRow("no printing") << QStringList{"--print=none"} << true << false << true;
}

void TestPdfEngineText::permissionWord()
{
    QFETCH(QStringList, restrictions);
    QFETCH(bool, encrypted);
    QFETCH(bool, printBit);
    QFETCH(bool, extractBit);
    QString path = _a4;
    if (encrypted) {
        if (!PdfFixtures::hasQpdfTool())
            QSKIP("the qpdf tool is missing");
        path = _fixtures.restricted(_a4, QString::fromLatin1(QTest::currentDataTag()) + ".pdf", restrictions);
        QVERIFY(!path.isEmpty());
    }
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QFuture<PdfPermissions> reading = testEngine().permissions(opened.document);
    AWAIT(reading);
    const PdfPermissions permissions = reading.result();
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without the qpdf library");
#endif
    QCOMPARE(permissions.kind, encrypted ? PdfPermissions::Kind::Word : PdfPermissions::Kind::NotEncrypted);
    if (encrypted) {
        QCOMPARE((permissions.word & 4u) != 0, printBit);
        QCOMPARE((permissions.word & 16u) != 0, extractBit);
    }
}

QTEST_MAIN(TestPdfEngineText)
#include "tst_pdf_engine_text.moc"
