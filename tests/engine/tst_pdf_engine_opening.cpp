// The engine opening files: the page count and first page of files that open, the kind of
// failure of those that do not (and that nothing stays open for them), requests made
// without a document, and an engine shut down and started again by a later request.

#include "engine/api/pdf_open_failure.h"
#include "engine/client/pdf_engine.h"
#include "platform/native_path.h"
#include "support/engine_requests.h"
#include "support/engine_wait.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QFile>
#include <QTest>

// The tests share one engine through testEngine(), so what one leaves open can reach the next.
// init() therefore waits for the engine to hold no documents before a test starts, and the fixture
// files made in initTestCase() serve the whole run.
class TestPdfEngineOpening : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opensGeneratedFiles_data();
    void opensGeneratedFiles();
    void opensFilesWhoseNamesAreNotUtf8();
    void openFailuresTellTheirKind_data();
    void openFailuresTellTheirKind();
    void requestsWithoutADocumentFinishEmpty();
    void shutDownClosesDocumentsAndALaterRequestRestarts();

private:
    PdfFixtures _fixtures;
    // Path of a two-page file, made once. The password row builds its file from it and the
    // shutdown test opens it twice.
    QString _a4;
};

// A check that fails here keeps Qt Test from running any of the tests, so they may rely on _a4
// being there.
void TestPdfEngineOpening::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());
}

// Qt Test calls this before each data row as well as before each plain test.
void TestPdfEngineOpening::init()
{
    // Documents of the previous test close once their releases reach the engine's thread.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

void TestPdfEngineOpening::opensGeneratedFiles_data()
{
    // One size for each page in page order, so the list's length is also the page count expected.
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::newRow("one A4 page") << QList<QSizeF>{{595, 842}};
    // The three sizes differ, so reading another page as the first would show: the test expects 3
    // pages and a first page of 792 by 612.
    QTest::newRow("landscape first of three") << QList<QSizeF>{{792, 612}, {595, 842}, {300, 400}};
    QTest::newRow("small page") << QList<QSizeF>{{200, 100}};
    QTest::newRow("large page") << QList<QSizeF>{{3000, 2000}, {100, 100}};
}

void TestPdfEngineOpening::opensGeneratedFiles()
{
    QFETCH(QList<QSizeF>, sizes);
    // The row's tag becomes the file name, as in "small page.pdf", so tags must be unique and hold
    // no slash.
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

// Two names the toolkit reads alike (bad\uFFFD.pdf) are two files, also asked for by paths with
// "." steps.
void TestPdfEngineOpening::opensFilesWhoseNamesAreNotUtf8()
{
    // The bytes FF and FE never occur in UTF-8. The page counts, 2 and 3, are what tell which of
    // the two files was really opened.
    const QString two = renameToBytes(_fixtures.uniform(QStringLiteral("two.pdf"), 2), "bad\xff.pdf");
    const QString three = renameToBytes(_fixtures.uniform(QStringLiteral("three.pdf"), 3), "bad\xfe.pdf");
    QVERIFY(!two.isEmpty() && !three.isEmpty());
    const auto withDotStep = [](const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // The slash is found once and used twice: "/dir/x.pdf" splits into "/dir" and "/x.pdf" and
        // becomes "/dir/./x.pdf".
        return path.left(slash) + QStringLiteral("/.") + path.mid(slash);
    };
    for (const auto& [path, pages] :
         {std::pair{two, 2}, std::pair{three, 3}, std::pair{withDotStep(two), 2}, std::pair{withDotStep(three), 3}}) {
        const PdfOpenResult opened = openOrFail(path);
        QVERIFY2(opened.document, qPrintable(displayablePath(path)));
        QCOMPARE(opened.pageCount, pages);
    }
    // A check that fails in the loop returns from the test before this, leaving the files under
    // their byte names.
    QVERIFY(!renameToBytes(two, "two.pdf").isEmpty());
    QVERIFY(!renameToBytes(three, "three.pdf").isEmpty());
}

void TestPdfEngineOpening::openFailuresTellTheirKind_data()
{
    using Kind = PdfOpenFailure::Kind;
    // A key that the test turns into a fixture, not a path. A new row needs a branch there too, or
    // its path stays empty and the row fails.
    QTest::addColumn<QString>("file");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("moduleError");
    QTest::newRow("text file named .pdf") << "text" << Kind::Format << PdfiumError::Format;
    QTest::newRow("missing file") << "missing" << Kind::File << PdfiumError::File;
    QTest::newRow("folder named x.pdf") << "folder" << Kind::File << PdfiumError::File;
    QTest::newRow("pipe named x.pdf") << "fifo" << Kind::File << PdfiumError::File;
    QTest::newRow("unreadable file") << "unreadable" << Kind::File << PdfiumError::File;
    QTest::newRow("password-protected file") << "password" << Kind::Password << PdfiumError::Password;
}

// The words shown for a failure follow from its kind and number (openFailureText); what the
// engine adds is which of them each file that does not open gets.
void TestPdfEngineOpening::openFailuresTellTheirKind()
{
    QFETCH(QString, file);
    QFETCH(PdfOpenFailure::Kind, kind);
    QFETCH(int, moduleError);
    const QString name = file + QStringLiteral("-x.pdf");
    QString path;
    if (file == "text") {
        path = _fixtures.textFile(name);
    } else if (file == "missing") {
        path = _fixtures.missing(name);
    } else if (file == "folder") {
        path = _fixtures.folder(name);
    } else if (file == "fifo") {
        // An empty path skips this row alone; for the other kinds it is a failure.
        path = _fixtures.fifo(name);
        if (path.isEmpty())
            QSKIP("no named pipes here");
    } else if (file == "unreadable") {
        path = _fixtures.unreadable(name);
        // Permission bits do not bind every user, so the probe really tries to open the file.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    } else if (file == "password") {
        if (!PdfFixtures::hasQpdfTool())
            QSKIP("the qpdf tool is missing");
        path = _fixtures.withUserPassword(_a4, name);
    }
    QVERIFY(!path.isEmpty());

    // Taken before the open, so the last check compares counts and does not depend on the engine
    // being empty.
    const int openBefore = testEngine().activity().openDocuments;
    const PdfOpenResult opened = openOrFail(path);
    // This has to come before the lines that read through opened.failure, since a failed QVERIFY
    // returns from the test.
    QVERIFY(opened.failure);
    QCOMPARE(opened.failure->kind, kind);
    QCOMPARE(opened.failure->moduleError, moduleError);
    QVERIFY(!opened.document);
    QCOMPARE(opened.pageCount, 0);
    QCOMPARE(testEngine().activity().openDocuments, openBefore);
}

void TestPdfEngineOpening::requestsWithoutADocumentFinishEmpty()
{
    const PdfDocumentRef none;
    // All four requests are made before the first is awaited, so they may be pending together.
    // Each must finish with a result that holds an empty value, not merely end.
    QFuture<QList<PdfPageInfo>> infos = testEngine().readPageInfos(none, 0);
    QFuture<QImage> image = testEngine().render(none, 0, QSize(10, 10), {}, makeCancelFlag());
    QFuture<PdfPageText> text = testEngine().readText(none, 0);
    QFuture<PdfPermissions> word = testEngine().permissions(none);
    AWAIT(infos);
    AWAIT(image);
    AWAIT(text);
    AWAIT(word);
    QVERIFY(infos.result().isEmpty());
    QVERIFY(image.result().isNull());
    QVERIFY(text.result().text.isEmpty());
    QCOMPARE(word.result().kind, PdfPermissions::Kind::Unknown);
}

void TestPdfEngineOpening::shutDownClosesDocumentsAndALaterRequestRestarts()
{
    // This reference is held to the end of the test, so the count falling to 0 below comes from
    // shutDown() and not from the document being released.
    const PdfOpenResult opened = openOrFail(_a4);
    QVERIFY(opened.document);
    QVERIFY(testEngine().activity().openDocuments > 0);
    testEngine().shutDown();
    // Compared at once, without QTRY_COMPARE: the count must already be 0 when shutDown() returns.
    QCOMPARE(testEngine().activity().openDocuments, 0);

    // The old reference no longer reaches a document; a new open works.
    QVERIFY(renderOrFail(opened.document, 0, QSize(60, 85)).isNull());
    const PdfOpenResult reopened = openOrFail(_a4);
    QVERIFY(reopened.document);
    // Both references are still held here, so the same file opened again must give a document of
    // its own.
    QVERIFY(reopened.document != opened.document);
    QVERIFY(!renderOrFail(reopened.document, 0, QSize(60, 85)).isNull());
}

QTEST_MAIN(TestPdfEngineOpening)
#include "tst_pdf_engine_opening.moc"
