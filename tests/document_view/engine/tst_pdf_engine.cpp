/*
 * Exercises the PDF engine from opening to shutdown against files the tests make themselves, whose
 * sizes, text positions and restrictions are therefore known. A test opens a path, keeps the
 * document reference from the result, sends requests with it and waits for their futures before
 * comparing. One test makes an engine of its own and two work on a PdfOpenDocument directly; the
 * others share one engine, so init() waits until it holds no documents, and a changed setting has
 * to be put back. Tests that need turned or encrypted files skip without the qpdf tool, which is a
 * separate condition from the build having the qpdf library.
 */
#include "document_view/engine/pdf_engine.h"
#include "document_view/engine/pdf_open_document.h"
#include "document_view/open_failure_text.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <link.h>
#endif
#endif

namespace {


// One engine serves nearly all tests, so whatever a test sets in it stays set for the tests after
// it.
PdfEngine& engine()
{
    return testEngine();
}

// Black ink and the darker part of its smoothed edges count as dark; grey 128 and lighter, up to
// the white page, does not.
bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Counts only where the area and the image overlap, so pixel() is never asked for a point outside.
// An area wholly outside gives an empty rectangle and the count 0.
int darkPixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isDark(image.pixel(x, y));
    return count;
}

// Grows a rectangle pixel by pixel from a null one, which the first dark pixel replaces. An image
// without dark pixels leaves it null, which callers detect with isValid().
QRect darkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Rounds outwards to whole pixels, so no ink at the border is cut off. At scale 1.5 a span from
// 10.5 to 20.5 points becomes 15.75 to 30.75 and covers pixels 15 to 30.
QRect toPixels(const QRectF& points, qreal scale)
{
    return QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

// A band given on the unturned page (W x H, top-left origin) where it lies once the
// page is turned clockwise by `rotation`.
QRectF turned(const QRectF& band, QSizeF page, int rotation)
{
    const qreal w = page.width();
    const qreal h = page.height();
    // Take a band at (50, 20), 100 wide and 30 high, on a 300 x 400 page. Turned by 90 it lies at
    // (350, 50) and is 30 x 100, since the top edge has become the right one. By 180 it lies at
    // (150, 350) with its size kept, and by 270 at (20, 150), again 30 x 100.
    switch (rotation) {
    case 90:
        return QRectF(h - band.bottom(), band.left(), band.height(), band.width());
    case 180:
        return QRectF(w - band.right(), h - band.bottom(), band.width(), band.height());
    case 270:
        return QRectF(band.top(), w - band.right(), band.height(), band.width());
    default:
        return band;
    }
}

QString denseLine(int line)
{
    return QStringLiteral("Line %1: The quick brown fox jumps over the lazy dog 0123456789")
        .arg(line, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Qt Test runs initTestCase() once, then init() before each test and each of its data rows. A slot
// whose name ends in _data fills the table of rows for the slot named without that ending.
class TestPdfEngine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theSecondParserStaysOutOfTheProgram();

    void opensGeneratedFiles_data();
    void opensGeneratedFiles();
    void failureTexts_data();
    void failureTexts();
    void opensOfOnePathShareOneDocument();
    void anOpenAfterTheFileChangedReadsItAnew_data();
    void anOpenAfterTheFileChangedReadsItAnew();
    void pageInfosArriveInBatchesCoveringAllPages();
    void pageInfosTellRotationsThatOpeningLeavesUnread_data();
    void pageInfosTellRotationsThatOpeningLeavesUnread();
    void requestsFinishByUrgencyThenInRequestOrder();

    void rendersTheWholePageOnWhite();
    void translucentInkIsLaidOnWhite_data();
    void translucentInkIsLaidOnWhite();
    void rendersTheTurnedPageAsShown_data();
    void rendersTheTurnedPageAsShown();
    void clippedRenderMatchesTheWholePage_data();
    void clippedRenderMatchesTheWholePage();
    void cancelledRenderIsSkipped();

    void readsTextWithBoxesOnThePageAsShown_data();
    void readsTextWithBoxesOnThePageAsShown();
    void readsEveryBoxOfADensePage();
    void textOutlastsItsBoxBudget();
    void placesTextOfPagesWithMovedBoxes_data();
    void placesTextOfPagesWithMovedBoxes();

    void permissionWord_data();
    void permissionWord();
    void structureDescribesTheFileAsOpened_data();
    void structureDescribesTheFileAsOpened();
    void fileChangedInPlaceIsNoLongerRead_data();
    void fileChangedInPlaceIsNoLongerRead();
    void readingAllPageInfosLetsGoOfWhatItNeededOnly();
    void aPageTreeListingMorePagesIsLetGoOfAfterTheLastCountedPage();

    void aPageSizeBatchGivesWayToAPageImage();
    void plainTextsAreTheTextsWithoutBoxes();

    void requestsWithoutADocumentFinishEmpty();
    void shutDownClosesDocumentsAndALaterRequestRestarts();

private:
    PdfOpenResult openOrFail(const QString& path);
    QImage renderOrFail(const PdfDocumentRef& document, int page, QSize size, QRect clip = {});
    int firstPageRotation(const PdfDocumentRef& document);

    PdfFixtures _fixtures;
    QString _a4;
    // One page of 595 x 842 points with 36 lines made by denseLine().
    QString _denseText;
    // Indexed by quarter turns clockwise, that is rotation / 90. Entries 1 to 3 stay empty without
    // the qpdf tool, and tests that look up a turned file skip when its path is empty.
    QString _turned[4];
};

// Makes the files several tests read. A check that fails here keeps Qt Test from running the tests
// at all, so they can rely on these paths without checking them again.
void TestPdfEngine::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());

    QStringList lines;
    for (int line = 0; line < 36; ++line)
        lines << denseLine(line);
    _denseText = _fixtures.write(QStringLiteral("dense.pdf"), {{QSizeF(595, 842), lines}});
    QVERIFY(!_denseText.isEmpty());

    // The page is not square, so a quarter turn shows in its size: 300 x 400 becomes 400 x 300.
    _turned[0] = _fixtures.uniform(QStringLiteral("upright.pdf"), 1, QSizeF(300, 400));
    QVERIFY(!_turned[0].isEmpty());
    if (PdfFixtures::hasQpdfTool()) {
        for (int quarter = 1; quarter < 4; ++quarter) {
            _turned[quarter] = _fixtures.rotated(_turned[0], QStringLiteral("turned%1.pdf").arg(quarter * 90),
                                                 quarter * 90);
            QVERIFY(!_turned[quarter].isEmpty());
        }
    }
}

// The tests compare exact numbers of open documents. One left from the test before and closed
// halfway through the next would shift those counts.
void TestPdfEngine::init()
{
    // Documents of the previous test close once their releases reach the worker.
    QTRY_COMPARE(engine().activity().openDocuments, 0);
}

// QVERIFY leaves a function with a plain return, which one that returns a value cannot use. A wait
// that does not succeed therefore gives a default result, and callers check its document before
// going on.
PdfOpenResult TestPdfEngine::openOrFail(const QString& path)
{
    QFuture<PdfOpenResult> opening = engine().open(path);
    if (!finishes(opening))
        return {};
    return opening.result();
}

// `size` is the size of the whole page in pixels even when `clip` asks for a part of it; the image
// then has the size of the clip. An empty clip means the whole page. If the wait does not succeed
// the image is null.
QImage TestPdfEngine::renderOrFail(const PdfDocumentRef& document, int page, QSize size, QRect clip)
{
    QFuture<QImage> rendering = engine().render(document, page, size, clip, makeCancelFlag());
    if (!finishes(rendering))
        return {};
    return rendering.result();
}

// A budget of 0 ms still reads one page, so the batch starting at page 0 holds the first page. The
// answer -1 cannot be taken for a rotation.
int TestPdfEngine::firstPageRotation(const PdfDocumentRef& document)
{
    QFuture<QList<PdfPageInfo>> reading = engine().readPageInfos(document, 0, 0);
    if (!finishes(reading) || reading.result().isEmpty())
        return -1;
    return reading.result().first().rotation;
}

#ifdef Q_OS_LINUX
// Walks the libraries loaded into this process. dl_iterate_phdr() stops at the first visit that
// returns non-zero and hands that value back, so 1 means found and 0 means that no name matched.
static bool isLibraryLoaded(const char* name)
{
    // The name is searched for as a part of the path, so a folder in front or a version behind
    // does not matter. The callback takes its data as void*, hence the const_cast below; the text
    // is only read.
    auto visit = [](dl_phdr_info* info, size_t, void* wanted) {
        return info->dlpi_name && std::strstr(info->dlpi_name, static_cast<const char*>(wanted)) ? 1 : 0;
    };
    return dl_iterate_phdr(visit, const_cast<char*>(name)) != 0;
}
#endif

// qpdf and the libraries it needs take a tenth of a start to load, and parse files from anywhere:
// they are the helper's, and the program never loads them, not even to read a structure.
void TestPdfEngine::theSecondParserStaysOutOfTheProgram()
{
#if !defined(Q_OS_LINUX) || !defined(ORVALIS_HAVE_QPDF)
    QSKIP("checked where the loaded libraries can be listed, in builds with the second parser");
#else
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is missing");
    // A restricted file has a permission word that must be read from its structure. By the time
    // the loaded libraries are listed, the engine has thus opened, drawn and read the structure
    // once.
    const PdfOpenResult opened = openOrFail(_fixtures.restricted(_a4, "no-copying.pdf", {"--extract=n"}));
    QVERIFY(opened.document);
    renderOrFail(opened.document, 0, QSize(100, 141));
    QFuture<PdfPermissions> reading = engine().permissions(opened.document);
    AWAIT(reading);
    QCOMPARE(reading.result().kind, PdfPermissions::Kind::Word);
    // The bit of value 16 allows copying; --extract=n clears it. Finding it clear shows that the
    // word really came from the file.
    QCOMPARE(reading.result().word & 16u, 0u);
    QVERIFY(!isLibraryLoaded("orvalis-qpdf-parser"));
    QVERIFY(!isLibraryLoaded("libqpdf"));
#endif
}

void TestPdfEngine::opensGeneratedFiles_data()
{
    // Page sizes in points, in page order. Where there are several pages the first differs from
    // the others, so a size taken from the wrong page is noticed.
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::newRow("one A4 page") << QList<QSizeF>{{595, 842}};
    QTest::newRow("landscape first of three") << QList<QSizeF>{{792, 612}, {595, 842}, {300, 400}};
    QTest::newRow("small page") << QList<QSizeF>{{200, 100}};
    QTest::newRow("large page") << QList<QSizeF>{{3000, 2000}, {100, 100}};
}

void TestPdfEngine::opensGeneratedFiles()
{
    QFETCH(QList<QSizeF>, sizes);
    // The row's name becomes the file's name, which gives each row a file of its own. A row name
    // must therefore be usable as a file name.
    const QString path = _fixtures.sized(QString::fromLatin1(QTest::currentDataTag()) + ".pdf", sizes);
    QVERIFY(!path.isEmpty());

    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QVERIFY(!opened.failure);
    QCOMPARE(opened.pageCount, sizes.size());
    QCOMPARE(opened.document->pageCount(), sizes.size());
    QVERIFY(opened.firstPage.known);
    QCOMPARE(opened.firstPage.size, sizes.first());
    QCOMPARE(opened.firstPage.rotation, 0);
}

void TestPdfEngine::failureTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // A path that is missing, a folder, a pipe or not readable gives the same text. A file that
    // can be read but is no PDF gives the format error instead.
    const QString fileError = QStringLiteral("PdfException: Failed to load PDF document (FPDF_ERR_FILE: 2).");
    QTest::newRow("text file named .pdf")
        << "text" << QStringLiteral("PdfException: Failed to load PDF document (FPDF_ERR_FORMAT: 3).");
    QTest::newRow("missing file") << "missing" << fileError;
    QTest::newRow("folder named x.pdf") << "folder" << fileError;
    QTest::newRow("pipe named x.pdf") << "fifo" << fileError;
    QTest::newRow("unreadable file") << "unreadable" << fileError;
    QTest::newRow("password-protected file")
        << "password" << QStringLiteral("PdfPasswordException: No password supplied by PasswordProvider.");
}

void TestPdfEngine::failureTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    const QString name = kind + QStringLiteral("-x.pdf");
    QString path;
    if (kind == "text") {
        path = _fixtures.textFile(name);
    } else if (kind == "missing") {
        path = _fixtures.missing(name);
    } else if (kind == "folder") {
        path = _fixtures.folder(name);
    } else if (kind == "fifo") {
        // Opening a pipe for reading normally waits for a writer, and none ever comes here. The
        // engine has to answer with a failure instead of hanging on it.
        path = _fixtures.fifo(name);
        if (path.isEmpty())
            QSKIP("no named pipes here");
    } else if (kind == "unreadable") {
        path = _fixtures.unreadable(name);
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    } else if (kind == "password") {
        if (!PdfFixtures::hasQpdfTool())
            QSKIP("the qpdf tool is missing");
        path = _fixtures.withUserPassword(_a4, name);
    }
    QVERIFY(!path.isEmpty());

    // A failed open must not leave a document behind, so the count is taken before and compared
    // again at the end.
    const int openBefore = engine().activity().openDocuments;
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.failure);
    QCOMPARE(openFailureText(*opened.failure), text);
    QVERIFY(!opened.document);
    QCOMPARE(opened.pageCount, 0);
    QCOMPARE(engine().activity().openDocuments, openBefore);
}

void TestPdfEngine::opensOfOnePathShareOneDocument()
{
    const QString other = _fixtures.uniform(QStringLiteral("other.pdf"), 1);
    const QFileInfo info(_a4);
    // The same file under another string: "/./" adds nothing to the path. Sharing has to go by the
    // file meant, not by the spelling of the request.
    const QString sameFileOtherSpelling = info.absolutePath() + QStringLiteral("/./") + info.fileName();
    const int openBefore = engine().activity().openDocuments;
    {
        // Both requests are made before either is done.
        QFuture<PdfOpenResult> first = engine().open(_a4);
        QFuture<PdfOpenResult> second = engine().open(_a4);
        QFuture<PdfOpenResult> third = engine().open(sameFileOtherSpelling);
        QFuture<PdfOpenResult> different = engine().open(other);
        AWAIT(first);
        AWAIT(second);
        AWAIT(third);
        AWAIT(different);
        QVERIFY(first.result().document);
        QCOMPARE(second.result().document, first.result().document);
        QCOMPARE(third.result().document, first.result().document);
        QVERIFY(different.result().document);
        QVERIFY(different.result().document != first.result().document);
        // Four opens make two documents, one for the three requests that mean _a4 and one for the
        // other file.
        QCOMPARE(engine().activity().openDocuments, openBefore + 2);

        // A future keeps its result, and the result keeps a reference to the document. All four
        // futures have to be cleared before `kept` is the only holder; then the other file closes
        // and _a4 stays open.
        PdfDocumentRef kept = first.result().document;
        first = {};
        second = {};
        third = {};
        different = {};
        QTRY_COMPARE(engine().activity().openDocuments, openBefore + 1);

        // Opening while a reference is held still finds the same document.
        const PdfOpenResult again = openOrFail(_a4);
        QCOMPARE(again.document, kept);
        QCOMPARE(again.pageCount, 2);
    }
    // `kept` and `again` went with the block, and with them the last references to _a4.
    QTRY_COMPARE(engine().activity().openDocuments, openBefore);
}

void TestPdfEngine::anOpenAfterTheFileChangedReadsItAnew_data()
{
    QTest::addColumn<QString>("change");
    // The last row puts a copy of the same two pages in place, so its count stays 2. The other
    // rows bring in the file with three.
    QTest::addColumn<int>("pageCount");
    QTest::newRow("rewritten in place") << "rewrite" << 3;
    QTest::newRow("replaced by a rename") << "rename" << 3;
    // Only the file on the device tells this one apart.
    QTest::newRow("replaced by a rename, same size and time") << "rename-same-stamp" << 2;
}

// The engine shares a document by path only while the path names the file it opened: a file
// rewritten or replaced since is opened anew, while those holding the old document keep it.
void TestPdfEngine::anOpenAfterTheFileChangedReadsItAnew()
{
    QFETCH(QString, change);
    QFETCH(int, pageCount);
    const QString path = _fixtures.uniform(QStringLiteral("changes-%1.pdf").arg(change), 2);
    const QString threePages = _fixtures.uniform(QStringLiteral("changes-%1-new.pdf").arg(change), 3);
    QVERIFY(!path.isEmpty() && !threePages.isEmpty());
    const auto contentsOf = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // For the row with the same stamp the new file gets the old file's own bytes, which makes the
    // sizes equal; the times are made equal further down.
    const QByteArray newContents = contentsOf(change == "rename-same-stamp" ? path : threePages);
    const int openBefore = engine().activity().openDocuments;
    PdfDocumentRef old = openOrFail(path).document;
    QVERIFY(old);

    if (change == "rewrite") {
        // Truncating and writing keeps the same file on the device and changes only its contents,
        // unlike the rename in the other branch, which puts a different file under the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(newContents), newContents.size());
    } else {
        const QString staged = path + QStringLiteral(".new");
        QFile file(staged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(newContents), newContents.size());
        // Closed before the times are set and before the rename: closing writes out what is still
        // buffered, and a write after that point would move the file's time on again.
        file.close();
        if (change == "rename-same-stamp") {
            // The word struct is needed because stat also names the function called on the next
            // line.
            struct stat shown {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &shown), 0);
#ifdef __APPLE__
            const struct timespec times[2] = {shown.st_atimespec, shown.st_mtimespec};
#else
            const struct timespec times[2] = {shown.st_atim, shown.st_mtim};
#endif
            // Gives the new file the access and modification times of the old one to the
            // nanosecond. This has to come before the rename, while both files still have names of
            // their own.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(staged).constData(), times, 0), 0);
        }
        // The system's rename() replaces a file that already has the target name, in one step.
        // QFile::rename() would refuse to.
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    }

    const PdfOpenResult again = openOrFail(path);
    QVERIFY(again.document);
    QVERIFY(again.document != old);
    QCOMPARE(again.pageCount, pageCount);
    // Draws the last page. With three pages that is index 2, which the old document does not have.
    QVERIFY(!renderOrFail(again.document, pageCount - 1, QSize(119, 168)).isNull());
    // The old document, still held by `old`, and the new one are both open now.
    QCOMPARE(engine().activity().openDocuments, openBefore + 2);

    // Once the old document's holder lets go, the path's document is the new one, still shared.
    old.reset();
    QTRY_COMPARE(engine().activity().openDocuments, openBefore + 1);
    QCOMPARE(openOrFail(path).document, again.document);
}

void TestPdfEngine::pageInfosArriveInBatchesCoveringAllPages()
{
    // Neighbours in this cycle differ in size, also where it starts over, so a batch that skips or
    // repeats a page gives wrong sizes from there on.
    const QList<QSizeF> cycle = {{595, 842}, {792, 612}, {300, 400}, {1000, 500}, {420, 595}};
    QList<QSizeF> sizes;
    for (int i = 0; i < 300; ++i)
        sizes << cycle[i % cycle.size()];
    const QString path = _fixtures.sized(QStringLiteral("mixed300.pdf"), sizes);
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.pageCount, 300);

    // The smallest budget still moves on by at least one page per batch.
    QList<PdfPageInfo> collected;
    int batches = 0;
    // One page per batch needs 300 rounds at most; the limit of 400 ends the loop in any case.
    while (collected.size() < 300 && batches < 400) {
        QFuture<QList<PdfPageInfo>> batch = engine().readPageInfos(opened.document, int(collected.size()), 0);
        AWAIT(batch);
        QVERIFY(!batch.result().isEmpty());
        collected += batch.result();
        ++batches;
    }
    QCOMPARE(collected.size(), 300);
    for (int i = 0; i < 300; ++i) {
        QVERIFY(collected[i].known);
        QCOMPARE(collected[i].size, sizes[i]);
        QCOMPARE(collected[i].rotation, 0);
    }

    // A generous budget reads the rest at once; past the end there is nothing.
    QFuture<QList<PdfPageInfo>> rest = engine().readPageInfos(opened.document, 1, 60000);
    AWAIT(rest);
    QCOMPARE(rest.result().size(), 299);
    QCOMPARE(rest.result().first().size, sizes[1]);
    // Index 300 is the first one past the end. The answer is an empty list, not an error.
    QFuture<QList<PdfPageInfo>> beyond = engine().readPageInfos(opened.document, 300, 250);
    AWAIT(beyond);
    QVERIFY(beyond.result().isEmpty());
}

void TestPdfEngine::pageInfosTellRotationsThatOpeningLeavesUnread_data()
{
    QTest::addColumn<int>("turnedPage");  // 1-based
    QTest::addColumn<int>("rotation");
    QTest::newRow("first page, 90") << 1 << 90;
    QTest::newRow("middle page, 270") << 2 << 270;
    QTest::newRow("last page, 180") << 3 << 180;
}

void TestPdfEngine::pageInfosTellRotationsThatOpeningLeavesUnread()
{
    QFETCH(int, turnedPage);
    QFETCH(int, rotation);
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without the qpdf library, which reads page rotations");
#endif
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is missing");
    const QSizeF upright(300, 400);
    const QString source = _fixtures.uniform(QStringLiteral("three-%1.pdf").arg(turnedPage), 3, upright);
    const QString path = _fixtures.rotated(source, QStringLiteral("three-turned-%1.pdf").arg(turnedPage), rotation,
                                           turnedPage);
    QVERIFY(!path.isEmpty());
    // A quarter turn swaps the sides, so 300 x 400 shows as 400 x 300; a half turn keeps them.
    const QSizeF turnedSize = rotation % 180 == 0 ? upright : upright.transposed();

    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    // Opening already gives the size of the page as shown, turned or not, but leaves the rotation
    // at 0. The true rotation comes only with the page infos read below.
    QCOMPARE(opened.firstPage.size, turnedPage == 1 ? turnedSize : upright);
    QCOMPARE(opened.firstPage.rotation, 0);

    // Batches that start past the first page and one that starts at it agree.
    QFuture<QList<PdfPageInfo>> tail = engine().readPageInfos(opened.document, 1, 0);
    QFuture<QList<PdfPageInfo>> all = engine().readPageInfos(opened.document, 0, 60000);
    AWAIT(tail);
    AWAIT(all);
    QCOMPARE(all.result().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // turnedPage counts from 1 and `i` from 0.
        const bool turned = i + 1 == turnedPage;
        QCOMPARE(all.result()[i].rotation, turned ? rotation : 0);
        QCOMPARE(all.result()[i].size, turned ? turnedSize : upright);
    }
    QVERIFY(!tail.result().isEmpty());
    // The first entry of `tail` is page index 1, because that batch starts there; the entry to
    // compare it with is therefore all[1].
    QCOMPARE(tail.result().first().rotation, all.result()[1].rotation);
}

void TestPdfEngine::requestsFinishByUrgencyThenInRequestOrder()
{
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QList<int> finished;
    QList<QThread*> continuationThreads;
    // The continuations are given `this` as context, so they run in this object's thread and the
    // two lists need no lock. The threads are noted to prove it.
    const auto record = [&](int step) {
        finished << step;
        continuationThreads << QThread::currentThread();
    };
    // A slow render first, then quick requests: renders and opens go before page sizes, page sizes
    // before texts, and among equals none overtakes another.
    engine().render(opened.document, 0, QSize(2380, 3368), {}, makeCancelFlag()).then(this, [&](QImage) {
        record(0);
    });
    engine().readPageInfos(opened.document, 0).then(this, [&](QList<PdfPageInfo>) { record(1); });
    engine().readText(opened.document, 0).then(this, [&](PdfPageText) { record(2); });
    engine().render(opened.document, 0, QSize(60, 85), {}, makeCancelFlag()).then(this, [&](QImage) {
        record(3);
    });
    engine().open(_a4).then(this, [&](PdfOpenResult) { record(4); });
    engine().permissions(opened.document).then(this, [&](PdfPermissions) { record(5); });
    // Waits with the event loop running, which delivers the continuations to this thread; a
    // blocking wait would keep them from ever running.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 6, 60000);
    // The large render (0) comes first and keeps the worker busy while the rest queue up. Then the
    // small render (3) and the open (4) go in the order they were asked for, then the page sizes
    // (1), and last the text (2) and the permissions (5).
    QCOMPARE(finished, (QList<int>{0, 3, 4, 1, 2, 5}));
    for (QThread* thread : continuationThreads)
        QCOMPARE(thread, QThread::currentThread());
}

void TestPdfEngine::rendersTheWholePageOnWhite()
{
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    const qreal scale = 1.5;
    // 595 x 842 points at 1.5 are 892.5 x 1263, which toSize() rounds to 893 x 1263 pixels.
    const QSize size = (QSizeF(595, 842) * scale).toSize();
    const QImage image = renderOrFail(opened.document, 1, size);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.depth(), 32);

    const QRect text = toPixels(PdfFixtures::lineArea(0, 595), scale);
    QVERIFY(darkPixelsIn(image, text) > 20);
    QVERIFY(darkBounds(image).isValid());
    // The margin of two pixels leaves room for smoothed edges and rounding. Ink anywhere else on
    // the page would stretch the bounds beyond it.
    QVERIFY(text.adjusted(-2, -2, 2, 2).contains(darkBounds(image)));
    // Away from the text everything is opaque white.
    for (int y = text.bottom() + 3; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 5)
            QCOMPARE(image.pixel(x, y), qRgba(255, 255, 255, 255));
}

void TestPdfEngine::translucentInkIsLaidOnWhite_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<qreal>("opacity");
    // Each channel is ink * opacity + 255 * (1 - opacity). Black at 0.5 gives 127.5, listed as
    // 127; red at 0.25 keeps its red at 255, while green and blue come to 191.25, listed as 191.
    QTest::addColumn<QColor>("shown");
    QTest::newRow("black at half") << QColor(Qt::black) << 0.5 << QColor(127, 127, 127);
    QTest::newRow("red at a quarter") << QColor(Qt::red) << 0.25 << QColor(255, 191, 191);
    QTest::newRow("blue, opaque") << QColor(Qt::blue) << 1.0 << QColor(Qt::blue);
}

// What the module draws partly transparent shows as it would on paper: blended with the white
// of the page, never darker, and opaque.
void TestPdfEngine::translucentInkIsLaidOnWhite()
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
    // In a premultiplied image the colour channels can be compared directly only where alpha is
    // 255, so this is checked before them.
    QCOMPARE(qAlpha(centre), 255);
    // Two steps per channel are allowed for rounding in the blend.
    QVERIFY2(qAbs(qRed(centre) - shown.red()) <= 2 && qAbs(qGreen(centre) - shown.green()) <= 2
                 && qAbs(qBlue(centre) - shown.blue()) <= 2,
             qPrintable(QStringLiteral("shown as #%1").arg(centre & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
}

void TestPdfEngine::rendersTheTurnedPageAsShown_data()
{
    QTest::addColumn<int>("rotation");
    QTest::newRow("upright") << 0;
    QTest::newRow("90") << 90;
    QTest::newRow("180") << 180;
    QTest::newRow("270") << 270;
}

void TestPdfEngine::rendersTheTurnedPageAsShown()
{
    QFETCH(int, rotation);
    const QString path = _turned[rotation / 90];
    if (path.isEmpty())
        QSKIP("the qpdf tool is missing");
    const QSizeF upright(300, 400);
    const QSizeF shown = rotation % 180 == 0 ? upright : upright.transposed();

    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.firstPage.size, shown);
    // Rendering needs no rotation from the file's structure: the module turns the page.
    const qreal scale = 2;
    const QImage image = renderOrFail(opened.document, 0, (shown * scale).toSize());
    QCOMPARE(image.size(), (shown * scale).toSize());
    // The label's band is known on the upright page, so it is turned first and scaled after. For
    // 90 degrees the page shows as 400 x 300 points and the image is 800 x 600 pixels.
    const QRect text = toPixels(turned(PdfFixtures::lineArea(0, upright.width()), upright, rotation), scale);
    QVERIFY(darkPixelsIn(image, text) > 20);
    // Ink outside the turned band fails here, so a page turned the wrong way is noticed even
    // though its size is right.
    QVERIFY(text.adjusted(-2, -2, 2, 2).contains(darkBounds(image)));
}

void TestPdfEngine::clippedRenderMatchesTheWholePage_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<qreal>("scale");
    // In pixels of the whole page at that scale. At 4x the page is 2380 x 3368, so the second
    // row's clip, ending at (1500, 2800), lies well inside it.
    QTest::addColumn<QRect>("clip");
    QTest::newRow("near the origin at 2x") << 0 << 2.0 << QRect(40, 40, 400, 120);
    QTest::newRow("far from the origin at 4x") << 0 << 4.0 << QRect(1200, 2600, 300, 200);
    QTest::newRow("odd sizes at 3.3x") << 0 << 3.3 << QRect(777, 1500, 251, 97);
    QTest::newRow("turned page near its text") << 90 << 3.0 << QRect(950, 80, 200, 300);
    QTest::newRow("turned page far out") << 270 << 4.0 << QRect(100, 900, 180, 260);
}

void TestPdfEngine::clippedRenderMatchesTheWholePage()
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
        shown.transpose();
    }
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    const QSize pageImageSize = (shown * scale).toSize();

    const QImage whole = renderOrFail(opened.document, 0, pageImageSize);
    // The page size stays that of the whole page and only the clip is added, so the part must come
    // out at the same scale as the area copied from `whole`.
    const QImage part = renderOrFail(opened.document, 0, pageImageSize, clip);
    QCOMPARE(part.size(), clip.size());
    QCOMPARE(part.depth(), 32);
    const QImage expected = whole.copy(clip);
    const QRect partInk = darkBounds(part);
    const QRect expectedInk = darkBounds(expected);
    // Without ink in the clip both bounds would be null and the comparison below would pass
    // without testing anything.
    QVERIFY2(expectedInk.isValid(), "the clip should hold some text");
    // Compares where the ink starts and ends on each side. One pixel is allowed for rounding; a
    // part drawn further off than that is caught here.
    QVERIFY2(qAbs(partInk.left() - expectedInk.left()) <= 1 && qAbs(partInk.top() - expectedInk.top()) <= 1
                 && qAbs(partInk.right() - expectedInk.right()) <= 1
                 && qAbs(partInk.bottom() - expectedInk.bottom()) <= 1,
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(partInk.x()).arg(partInk.y()).arg(partInk.width()).arg(partInk.height())
                            .arg(expectedInk.x()).arg(expectedInk.y()).arg(expectedInk.width())
                            .arg(expectedInk.height())));
    // Edges may be smoothed differently in the two renders, so only pixels more than 96 grey
    // levels apart are counted. One in a hundred may differ: for a clip of 400 x 120 that is 480
    // of 48000.
    int differing = 0;
    for (int y = 0; y < clip.height(); ++y)
        for (int x = 0; x < clip.width(); ++x)
            differing += qAbs(qGray(part.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96;
    QVERIFY2(differing <= clip.width() * clip.height() / 100, qPrintable(QString::number(differing)));
}

void TestPdfEngine::cancelledRenderIsSkipped()
{
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    const PdfCancelFlag cancelled = makeCancelFlag();
    // Set before the request is made, so the outcome does not depend on how fast the worker is.
    cancelled->store(true);
    QFuture<QImage> skipped = engine().render(opened.document, 0, QSize(595, 842), {}, cancelled);
    // The same render with a flag of its own shows that cancelling reaches only the request that
    // carries the flag.
    QFuture<QImage> kept = engine().render(opened.document, 0, QSize(595, 842), {}, makeCancelFlag());
    AWAIT(skipped);
    AWAIT(kept);
    // A cancelled render still finishes its future, with a null image.
    QVERIFY(skipped.result().isNull());
    QVERIFY(!kept.result().isNull());
}

void TestPdfEngine::readsTextWithBoxesOnThePageAsShown_data()
{
    // The same four rotations serve both tests, so the table is filled by the other test's
    // function.
    rendersTheTurnedPageAsShown_data();
}

void TestPdfEngine::readsTextWithBoxesOnThePageAsShown()
{
    QFETCH(int, rotation);
    const QString path = _turned[rotation / 90];
    if (path.isEmpty())
        QSKIP("the qpdf tool is missing");
    const QSizeF upright(300, 400);
    const QSizeF shown = rotation % 180 == 0 ? upright : upright.transposed();
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);

    QFuture<PdfPageText> reading = engine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();
    // text.chars runs parallel to text.text: entry i describes character i, spaces and line breaks
    // included.
    QCOMPARE(text.chars.size(), text.text.size());
    // The engine orders the characters of an upside-down line from the left as shown,
    // so only the letters are compared here; where each one lies is checked below.
    const QString label = PdfFixtures::pageLabel(0);
    // simplified() drops line breaks and outer spaces that are not part of the label. Sorting both
    // sides then compares the letters whatever their order.
    QString sortedText = text.text.simplified();
    QString sortedLabel = label;
    std::sort(sortedText.begin(), sortedText.end());
    std::sort(sortedLabel.begin(), sortedLabel.end());
    QCOMPARE(sortedText, sortedLabel);

    // The line's area on the upright page, moved to where the turn puts it and widened by two
    // points on each side for letters that reach slightly beyond it.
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
    const QPointF direction = rotation == 0 ? QPointF(1, 0)
                              : rotation == 90 ? QPointF(0, 1)
                              : rotation == 180 ? QPointF(-1, 0)
                                                : QPointF(0, -1);
    QList<QPointF> centres;
    for (QChar letter : label) {
        if (letter.isSpace())
            continue;
        // indexOf() finds the first occurrence, so the letters of this label must all differ. A
        // repeated one would be looked up at the same place again and break the strict order
        // checked below.
        const qsizetype at = text.text.indexOf(letter);
        QVERIFY(at >= 0);
        centres << text.chars[at].box.center();
    }
    // Only the progress along the line counts, so letters of different heights do not disturb it.
    // At 180 degrees the direction is (-1, 0), and a step from x = 200 to x = 190 gives +10.
    for (int i = 1; i < centres.size(); ++i)
        QVERIFY(QPointF::dotProduct(centres[i] - centres[i - 1], direction) > 0);
}

void TestPdfEngine::readsEveryBoxOfADensePage()
{
    // Without a time limit, so that a busy machine cannot leave boxes out.
    const int budgetBefore = engine().textBoxBudgetMs();
    engine().setTextBoxBudgetMs(-1);
    // A failed check leaves the test early; the guard still puts the budget back, which the other
    // tests sharing this engine depend on.
    const auto restore = qScopeGuard([budgetBefore] { engine().setTextBoxBudgetMs(budgetBefore); });
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QElapsedTimer timer;
    timer.start();
    QFuture<PdfPageText> reading = engine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();
    // The time is only reported and not tested, since it depends on the machine.
    qInfo("read %lld characters with their boxes in %lld ms", qlonglong(text.text.size()), timer.elapsed());

    // Each line's characters lie in that line's band, left to right.
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 36);
    // Counts through text.chars over all lines, while `k` starts anew on each. It has to move on
    // for spaces too, and once more for each line break that split() removed; otherwise all later
    // boxes would be compared with the wrong line.
    int index = 0;
    for (int line = 0; line < lines.size(); ++line) {
        // trimmed() allows a line to end in further white space before its break. The loop below
        // skips such characters but still counts them.
        QCOMPARE(lines[line].trimmed(), denseLine(line));
        const QRectF band = PdfFixtures::lineArea(line, 595).adjusted(-2, -2, 2, 2);
        // Left of anything on the page, so the first letter of each line passes the comparison.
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

void TestPdfEngine::textOutlastsItsBoxBudget()
{
    const int budgetBefore = engine().textBoxBudgetMs();
    // No time at all for boxes, so all of them are left out however fast the machine is.
    engine().setTextBoxBudgetMs(0);
    const auto restore = qScopeGuard([budgetBefore] { engine().setTextBoxBudgetMs(budgetBefore); });
    const PdfOpenResult opened = openOrFail(_denseText);
    QVERIFY(opened.document);
    QFuture<PdfPageText> reading = engine().readText(opened.document, 0);
    AWAIT(reading);
    const PdfPageText text = reading.result();

    // All of the text is there, one entry per character, with no box found in time.
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 36);
    for (int line = 0; line < lines.size(); ++line)
        QCOMPARE(lines[line].trimmed(), denseLine(line));
    // The entries are there even without boxes, so code that looks up a character by its place in
    // the text never runs past the end.
    QCOMPARE(text.chars.size(), text.text.size());
    for (qsizetype i = 0; i < text.chars.size(); ++i) {
        QCOMPARE(text.chars[i].character, text.text.at(i));
        QVERIFY2(text.chars[i].box.isEmpty(), qPrintable(QString::number(i)));
    }
}

void TestPdfEngine::placesTextOfPagesWithMovedBoxes_data()
{
    // The boxes do not start at the origin, so page space has to be moved to the shown page. With
    // [100 200 500 700] the text starts 150 - 100 = 50 points from the left, and its baseline lies
    // 700 - 600 = 100 points below the top. The band, x 48 to 168 and y 76 to 108, encloses that
    // with a small margin.
    QTest::addColumn<QByteArray>("pageEntries");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("band");  // where "Offset" lies on the page as shown
    QTest::addColumn<QPointF>("direction");
    // The text starts at (150, 600) in page space, 20 points high.
    QTest::newRow("media box away from the origin")
        << QByteArray("/MediaBox [100 200 500 700]") << QSizeF(400, 500) << 0 << QRectF(48, 76, 120, 32)
        << QPointF(1, 0);
    // Here the crop box decides what is shown: 400 x 600 points, with its corner at (100, 100).
    // The text again starts 50 points from the left and 100 below the top, so the band is the same
    // as in the first row.
    QTest::newRow("crop box inside the media box")
        << QByteArray("/MediaBox [0 0 600 800] /CropBox [100 100 500 700]") << QSizeF(400, 600) << 0
        << QRectF(48, 76, 120, 32) << QPointF(1, 0);
    // The first row's band turned by 90 on a page 500 high: x = 500 - 108 = 392, y = 48, with
    // width and height swapped. The text now runs downwards.
    QTest::newRow("moved media box, turned")
        << QByteArray("/MediaBox [100 200 500 700] /Rotate 90") << QSizeF(500, 400) << 90
        << QRectF(392, 48, 32, 120) << QPointF(0, 1);
}

void TestPdfEngine::placesTextOfPagesWithMovedBoxes()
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
    // Read through the page infos, because the result of opening leaves the rotation at 0.
    QCOMPARE(firstPageRotation(opened.document), rotation);

    QFuture<PdfPageText> reading = engine().readText(opened.document, 0);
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
    // The ink has to lie in the same band as the boxes, which shows that the text positions and
    // the image agree about where the page starts.
    QVERIFY(darkPixelsIn(image, toPixels(band, scale)) > 20);
    QVERIFY(toPixels(band, scale).contains(darkBounds(image)));
}

void TestPdfEngine::permissionWord_data()
{
    QTest::addColumn<QStringList>("restrictions");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("printBit");
    QTest::addColumn<bool>("extractBit");
    // The two bit columns mean nothing for this row: without encryption there is no permission
    // word, and the test does not look at them.
    QTest::newRow("unencrypted") << QStringList() << false << false << false;
    QTest::newRow("no extraction") << QStringList{"--extract=n"} << true << true << false;
    QTest::newRow("no printing") << QStringList{"--print=none"} << true << false << true;
}

void TestPdfEngine::permissionWord()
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
    QFuture<PdfPermissions> reading = engine().permissions(opened.document);
    AWAIT(reading);
    const PdfPermissions permissions = reading.result();
#ifndef ORVALIS_HAVE_QPDF
    // Stands after the request was awaited, so builds without the library still check that it gets
    // an answer.
    QSKIP("built without the qpdf library");
#endif
    QCOMPARE(permissions.kind, encrypted ? PdfPermissions::Kind::Word : PdfPermissions::Kind::NotEncrypted);
    if (encrypted) {
        // In the permission word the value 4 stands for printing and 16 for copying. A set bit
        // allows the action.
        QCOMPARE((permissions.word & 4u) != 0, printBit);
        QCOMPARE((permissions.word & 16u) != 0, extractBit);
    }
}

void TestPdfEngine::structureDescribesTheFileAsOpened_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("readBefore");
    QTest::newRow("deleted") << "delete" << false;
    QTest::newRow("replaced under the same name") << "replace" << false;
    QTest::newRow("rewritten in place after it was read") << "rewrite" << true;
    QTest::newRow("rewritten in place before it was read") << "rewrite" << false;
}

// The rotation and the permission word are read after opening, when the file on disk may
// have changed. They describe the file that was opened: it is still read after it was
// deleted or replaced under its name; once rewritten in place it is gone, and only what was
// read from it before is known. Nothing is ever taken from the new file.
void TestPdfEngine::structureDescribesTheFileAsOpened()
{
    QFETCH(QString, change);
    QFETCH(bool, readBefore);
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without the qpdf library, which reads rotations and permissions");
#endif
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is missing");
    // Turned by 90 and closed to copying, while the file that takes its place is upright and
    // unrestricted. Any value taken from the new file would therefore show.
    const QString path = _fixtures.restricted(_turned[1], change + QString::number(readBefore) + "-restricted.pdf",
                                              {"--extract=n"});
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    if (readBefore) {
        // Asks for both facts while the file is still whole, so that they are known before it is
        // rewritten.
        QFuture<PdfPermissions> reading = engine().permissions(opened.document);
        AWAIT(reading);
        QCOMPARE(firstPageRotation(opened.document), 90);
    }

    // An upright file without restrictions now stands where the opened one was.
    QFile other(_a4);
    QVERIFY(other.open(QIODevice::ReadOnly));
    const QByteArray otherContents = other.readAll();
    if (change == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == "rewrite") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(otherContents), otherContents.size());
    } else {
        // Prepared under another name and then moved, so the path comes to name a different file
        // and the opened one keeps its bytes. The old file is removed first because
        // QFile::rename() does not replace an existing one.
        const QString replacement = _fixtures.path(change + "-replacement.pdf");
        QVERIFY(QFile::copy(_a4, replacement));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(replacement, path));
    }

    QFuture<PdfPermissions> reading = engine().permissions(opened.document);
    AWAIT(reading);
    QFuture<QList<PdfPageInfo>> infos = engine().readPageInfos(opened.document, 0, 0);
    AWAIT(infos);
    // The opened file has a single page. The entry is present even when its size can no longer be
    // read; `known` tells the two cases apart.
    QCOMPARE(infos.result().size(), 1);
    const PdfPageInfo first = infos.result().first();
    if (change == "rewrite") {
        // The file that was opened is gone: what was read before is still known, a page's
        // size cannot be read any more, and permissions never read are unknown, not absent.
        QCOMPARE(reading.result().kind, readBefore ? PdfPermissions::Kind::Word : PdfPermissions::Kind::Unknown);
        if (readBefore)
            QCOMPARE(reading.result().word & 16u, 0u);
        QVERIFY(!first.known);
        return;
    }
    QCOMPARE(reading.result().kind, PdfPermissions::Kind::Word);
    QCOMPARE(reading.result().word & 16u, 0u);
    QVERIFY(first.known);
    QCOMPARE(first.rotation, 90);
}

void TestPdfEngine::fileChangedInPlaceIsNoLongerRead_data()
{
    // A null array stands for the contents of _a4, filled in by the test. The last row's
    // QByteArray("") is empty but not null, so it stays empty and the file is really emptied.
    QTest::addColumn<QByteArray>("newContents");
    QTest::newRow("rewritten with another document") << QByteArray();
    QTest::newRow("cut short") << QByteArray("%PDF-1.4\n");
    QTest::newRow("emptied") << QByteArray("");
}

// Pages of a file rewritten in place are not drawn from the new bytes (the old
// cross-reference table would read them as anything), and no request waits for bytes
// that are gone: renders and text reads come back empty.
void TestPdfEngine::fileChangedInPlaceIsNoLongerRead()
{
    QFETCH(QByteArray, newContents);
    const QString path = _fixtures.uniform(QStringLiteral("changing-%1.pdf").arg(QTest::currentDataTag()), 3);
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    const QSize size(119, 168);
    // Shows that the file can be read before the change, so that the empty answers afterwards come
    // from the change alone.
    QVERIFY(!renderOrFail(opened.document, 0, size).isNull());

    if (newContents.isNull()) {
        QFile other(_a4);
        QVERIFY(other.open(QIODevice::ReadOnly));
        newContents = other.readAll();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(newContents), newContents.size());
    // Closing writes out the buffered bytes, so the change is on disk before the next request is
    // made.
    file.close();

    // Page 2 was not drawn before and page 0 was: an earlier render does not keep a page available
    // after the change.
    QVERIFY(renderOrFail(opened.document, 2, size).isNull());
    QVERIFY(renderOrFail(opened.document, 0, size).isNull());
    QFuture<PdfPageText> text = engine().readText(opened.document, 1);
    AWAIT(text);
    QVERIFY(text.result().text.isEmpty());
}

// Reading every page's size and frame needs a second engine document and the structure's
// parser, which hold megabytes for a long document; both go once the last page was read,
// and the frames found stay known.
void TestPdfEngine::readingAllPageInfosLetsGoOfWhatItNeededOnly()
{
    const QList<QSizeF> sizes = {{595, 842}, {792, 612}, {300, 400}, {595, 842}};
    const QString path = _fixtures.sized(QStringLiteral("four-sizes.pdf"), sizes);
    QVERIFY(!path.isEmpty());
    std::optional<PdfOpenFailure> failure;
    // Opened without the engine, since the test asks the document itself what it still holds after
    // each page.
    const std::unique_ptr<PdfOpenDocument> document = PdfOpenDocument::open(path, failure);
    QVERIFY(document);
    for (int page = 0; page < sizes.size(); ++page) {
        const PdfPageInfo info = document->pageInfo(page);
        QCOMPARE(info.size, sizes[page]);
        const bool last = page == sizes.size() - 1;
        // Held while pages are still to come and gone right after the last: with four pages that
        // is true after pages 0 to 2 and false after page 3.
        QCOMPARE(document->holdsSizeReader(), !last);
#ifdef ORVALIS_HAVE_QPDF
        QCOMPARE(document->holdsStructureParser(), !last);
#endif
    }
#ifdef ORVALIS_HAVE_QPDF
    // The parser has been released by now, so this frame has to come from what was kept while the
    // pages were read.
    const std::optional<PdfPageFrame> frame = document->pageFrame(1);
    QVERIFY(frame.has_value());
    QCOMPARE(frame->displaySize(), sizes[1]);
#endif
    // Asked again, the sizes are read again.
    QCOMPARE(document->pageInfo(2).size, sizes[2]);
    // Page 2 is not the last one, so the size reader that was made again for it stays.
    QVERIFY(document->holdsSizeReader());
}

void TestPdfEngine::aPageTreeListingMorePagesIsLetGoOfAfterTheLastCountedPage()
{
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without qpdf");
#else
    const QString path = _fixtures.miscountedPageTree(QStringLiteral("miscounted.pdf"), 4, 2);
    QVERIFY(!path.isEmpty());
    std::optional<PdfOpenFailure> failure;
    const std::unique_ptr<PdfOpenDocument> document = PdfOpenDocument::open(path, failure);
    QVERIFY(document);
    // The engine believes the stated count; the walk of the page tree would go on past it.
    QCOMPARE(document->pageCount(), 2);
    QCOMPARE(document->pageInfo(0).size, QSizeF(595, 842));
    QVERIFY(document->holdsStructureParser());
    QCOMPARE(document->pageInfo(1).size, QSizeF(595, 842));
    // The release goes by the stated count, so page index 1 is the last. Waiting for the walk to
    // reach the end of the tree would keep the parser here.
    QVERIFY(!document->holdsStructureParser());
    QVERIFY(!document->holdsSizeReader());
#endif
}

void TestPdfEngine::aPageSizeBatchGivesWayToAPageImage()
{
    // Enough pages for the batch to be still at work when the render is asked for.
    const int pages = 10000;
    const QString path = _fixtures.blankPages(QStringLiteral("many.pdf"), pages);
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    // A batch with time enough for every page, then a page image asked for once the helper
    // has the batch.
    const int batchesBefore = engine().activity().pageInfoBatchesSent;
    // The budget is ten minutes, so a batch that ends early cannot have run out of time.
    QFuture<QList<PdfPageInfo>> sizes = engine().readPageInfos(opened.document, 0, 600000);
    // The batch has to be with the helper already. If it were still queued, the render would
    // simply be taken before it, and giving way halfway through would not be tested.
    QTRY_VERIFY(engine().activity().pageInfoBatchesSent > batchesBefore);
    QFuture<QImage> image = engine().render(opened.document, pages - 1, QSize(60, 80), {}, makeCancelFlag());
    AWAIT(image);
    QVERIFY(!image.result().isNull());
    // Has to be noted before the wait on the next line, after which the batch has finished in
    // either case.
    const bool sizesDoneFirst = sizes.isFinished();
    AWAIT(sizes);
    const QList<PdfPageInfo> read = sizes.result();
    QVERIFY(!read.isEmpty());
    QCOMPARE(read.first().size, QSizeF(595, 842));
    // Either the image went first, or the batch ended early to let it through.
    if (sizesDoneFirst)
        QVERIFY2(read.size() < pages, qPrintable(QString::number(read.size())));
}

// A copy reads the pages it covers without boxes. With batches of one page each (no time for
// more), the engine asks for the rest itself and answers every page once, each the text read
// with boxes, up to the last page there is.
void TestPdfEngine::plainTextsAreTheTextsWithoutBoxes()
{
    const int pages = 5;
    const QString path = _fixtures.uniform(QStringLiteral("five.pdf"), pages);
    QVERIFY(!path.isEmpty());
    PdfEngine::Options pageByPage;
    pageByPage.plainTextBatchMs = 0;
    // An engine of its own, so that the batch time does not reach the shared one. From here on the
    // name means this object and hides the engine() function.
    PdfEngine engine(pageByPage);
    QFuture<PdfOpenResult> opening = engine.open(path);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    // The upper bound of 15 lies far past the five pages; the range is cut at the last page
    // instead of failing.
    QFuture<QStringList> reading = engine.readPlainTexts(document, 1, pages + 10);
    AWAIT(reading);
    const QStringList texts = reading.result();
    // Pages 1 to 4 are answered, so texts[0] belongs to page 1, hence the index page - 1 below.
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

void TestPdfEngine::requestsWithoutADocumentFinishEmpty()
{
    // A null reference. The futures still finish, each with an empty result, so a caller may read
    // result() without a special case.
    const PdfDocumentRef none;
    QFuture<QList<PdfPageInfo>> infos = engine().readPageInfos(none, 0);
    QFuture<QImage> image = engine().render(none, 0, QSize(10, 10), {}, makeCancelFlag());
    QFuture<PdfPageText> text = engine().readText(none, 0);
    QFuture<PdfPermissions> word = engine().permissions(none);
    AWAIT(infos);
    AWAIT(image);
    AWAIT(text);
    AWAIT(word);
    QVERIFY(infos.result().isEmpty());
    QVERIFY(image.result().isNull());
    QVERIFY(text.result().text.isEmpty());
    // Unknown and not NotEncrypted: a caller must not take a missing document for one without
    // restrictions.
    QCOMPARE(word.result().kind, PdfPermissions::Kind::Unknown);
}

void TestPdfEngine::shutDownClosesDocumentsAndALaterRequestRestarts()
{
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    QVERIFY(engine().activity().openDocuments > 0);
    engine().shutDown();
    // Compared at once, without waiting: shutDown() returns only when the documents are closed,
    // although `opened` still holds its reference.
    QCOMPARE(engine().activity().openDocuments, 0);

    // The old reference no longer reaches a document; a new open works.
    QVERIFY(renderOrFail(opened.document, 0, QSize(60, 85)).isNull());
    // No call is needed to start the engine again; the next open does it and makes a new document
    // for the same path.
    const PdfOpenResult reopened = openOrFail(_a4);
    QVERIFY(reopened.document);
    QVERIFY(reopened.document != opened.document);
    QVERIFY(!renderOrFail(reopened.document, 0, QSize(60, 85)).isNull());
}

// The class with Q_OBJECT is declared in a source file, so the code moc generates for it is
// included below, after the class. Without it the program would not link.
QTEST_MAIN(TestPdfEngine)
#include "tst_pdf_engine.moc"
