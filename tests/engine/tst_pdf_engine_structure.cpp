// The engine and the files behind its documents: opens of one path share one document while
// the file there is the one opened, a file rewritten or replaced is opened anew, what is read
// after opening describes the file as opened (and nothing of a file rewritten in place is
// read), rotations and page sizes the open leaves for later, and the size reader and the
// structure's parser let go once every page was read and kept out of the program itself.

#include "engine/client/pdf_engine.h"
#include "engine/helper/pdf_helper_document.h"
#include "support/engine_requests.h"
#include "support/engine_test_files.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <array>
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

class TestPdfEngineStructure : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // First: later tests read structures with the parser in this program itself.
    void theSecondParserStaysOutOfTheProgram();

    void opensOfOnePathShareOneDocument();
    void anOpenAfterTheFileChangedReadsItAnew_data();
    void anOpenAfterTheFileChangedReadsItAnew();
    void structureDescribesTheFileAsOpened_data();
    void structureDescribesTheFileAsOpened();
    void fileChangedInPlaceIsNoLongerRead_data();
    void fileChangedInPlaceIsNoLongerRead();

    void pageInfosTellRotationsThatOpeningLeavesUnread_data();
    void pageInfosTellRotationsThatOpeningLeavesUnread();
    void readingAllPageInfosLetsGoOfWhatItNeededOnly();
    void aPageTreeListingMorePagesIsLetGoOfAfterTheLastCountedPage();

private:
    PdfFixtures _fixtures;
    QString _a4;
    std::array<QString, 4> _turned;
};

void TestPdfEngineStructure::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    _a4 = _fixtures.uniform(QStringLiteral("a4.pdf"), 2);
    QVERIFY(!_a4.isEmpty());
    _turned = engine_test_files::writeTurnedPages(_fixtures);
    QVERIFY(!_turned[0].isEmpty());
    if (PdfFixtures::hasQpdfTool()) {
        for (int quarter = 1; quarter < 4; ++quarter)
            QVERIFY(!_turned[quarter].isEmpty());
    }
}

void TestPdfEngineStructure::init()
{
    // Documents of the previous test close once their releases reach the engine's thread.
    QTRY_COMPARE(testEngine().activity().openDocuments, 0);
}

#ifdef Q_OS_LINUX
static bool isLibraryLoaded(const char* name)
{
    auto visit = [](dl_phdr_info* info, size_t, void* wanted) {
        return info->dlpi_name && std::strstr(info->dlpi_name, static_cast<const char*>(wanted)) ? 1 : 0;
    };
    return dl_iterate_phdr(visit, const_cast<char*>(name)) != 0;
}
#endif

// qpdf and the libraries it needs take a tenth of a start to load, and parse files from anywhere:
// they are the helper's, and the program never loads them, not even to read a structure.
void TestPdfEngineStructure::theSecondParserStaysOutOfTheProgram()
{
#if !defined(Q_OS_LINUX) || !defined(ORVALIS_HAVE_QPDF)
    QSKIP("checked where the loaded libraries can be listed, in builds with the second parser");
#else
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is missing");
    const PdfOpenResult opened = openOrFail(_fixtures.restricted(_a4, "no-copying.pdf", {"--extract=n"}));
    QVERIFY(opened.document);
    renderOrFail(opened.document, 0, QSize(100, 141));
    QFuture<PdfPermissions> reading = testEngine().permissions(opened.document);
    AWAIT(reading);
    QCOMPARE(reading.result().kind, PdfPermissions::Kind::Word);
    QCOMPARE(reading.result().word & 16u, 0u);
    QVERIFY(!isLibraryLoaded("orvalis-qpdf-parser"));
    QVERIFY(!isLibraryLoaded("libqpdf"));
#endif
}

void TestPdfEngineStructure::opensOfOnePathShareOneDocument()
{
    const QString other = _fixtures.uniform(QStringLiteral("other.pdf"), 1);
    const QFileInfo info(_a4);
    const QString sameFileOtherSpelling = info.absolutePath() + QStringLiteral("/./") + info.fileName();
    const int openBefore = testEngine().activity().openDocuments;
    {
        // Both requests are made before either is done.
        QFuture<PdfOpenResult> first = testEngine().open(_a4);
        QFuture<PdfOpenResult> second = testEngine().open(_a4);
        QFuture<PdfOpenResult> third = testEngine().open(sameFileOtherSpelling);
        QFuture<PdfOpenResult> different = testEngine().open(other);
        AWAIT(first);
        AWAIT(second);
        AWAIT(third);
        AWAIT(different);
        QVERIFY(first.result().document);
        QCOMPARE(second.result().document, first.result().document);
        QCOMPARE(third.result().document, first.result().document);
        QVERIFY(different.result().document);
        QVERIFY(different.result().document != first.result().document);
        QCOMPARE(testEngine().activity().openDocuments, openBefore + 2);

        PdfDocumentRef kept = first.result().document;
        first = {};
        second = {};
        third = {};
        different = {};
        QTRY_COMPARE(testEngine().activity().openDocuments, openBefore + 1);

        // Opening while a reference is held still finds the same document.
        const PdfOpenResult again = openOrFail(_a4);
        QCOMPARE(again.document, kept);
        QCOMPARE(again.pageCount, 2);
    }
    QTRY_COMPARE(testEngine().activity().openDocuments, openBefore);
}

void TestPdfEngineStructure::anOpenAfterTheFileChangedReadsItAnew_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("rewritten in place") << "rewrite" << 3;
    QTest::newRow("replaced by a rename") << "rename" << 3;
    // Only the file on the device tells this one apart.
    QTest::newRow("replaced by a rename, same size and time") << "rename-same-stamp" << 2;
}

// The engine shares a document by path only while the path names the file it opened: a file
// rewritten or replaced since is opened anew, while those holding the old document keep it.
void TestPdfEngineStructure::anOpenAfterTheFileChangedReadsItAnew()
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
    const QByteArray newContents = contentsOf(change == "rename-same-stamp" ? path : threePages);
    const int openBefore = testEngine().activity().openDocuments;
    PdfDocumentRef old = openOrFail(path).document;
    QVERIFY(old);

    if (change == "rewrite") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(newContents), newContents.size());
    } else {
        const QString staged = path + QStringLiteral(".new");
        QFile file(staged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(newContents), newContents.size());
        file.close();
        if (change == "rename-same-stamp") {
            struct stat shown {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &shown), 0);
#ifdef __APPLE__
            const struct timespec times[2] = {shown.st_atimespec, shown.st_mtimespec};
#else
            const struct timespec times[2] = {shown.st_atim, shown.st_mtim};
#endif
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(staged).constData(), times, 0), 0);
        }
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    }

    const PdfOpenResult again = openOrFail(path);
    QVERIFY(again.document);
    QVERIFY(again.document != old);
    QCOMPARE(again.pageCount, pageCount);
    QVERIFY(!renderOrFail(again.document, pageCount - 1, QSize(119, 168)).isNull());
    QCOMPARE(testEngine().activity().openDocuments, openBefore + 2);

    // Once the old document's holder lets go, the path's document is the new one, still shared.
    old.reset();
    QTRY_COMPARE(testEngine().activity().openDocuments, openBefore + 1);
    QCOMPARE(openOrFail(path).document, again.document);
}

void TestPdfEngineStructure::structureDescribesTheFileAsOpened_data()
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
void TestPdfEngineStructure::structureDescribesTheFileAsOpened()
{
    QFETCH(QString, change);
    QFETCH(bool, readBefore);
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without the qpdf library, which reads rotations and permissions");
#endif
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is missing");
    const QString path =
        _fixtures.restricted(_turned[1], change + QString::number(readBefore) + "-restricted.pdf", {"--extract=n"});
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    if (readBefore) {
        QFuture<PdfPermissions> reading = testEngine().permissions(opened.document);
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
        const QString replacement = _fixtures.path(change + "-replacement.pdf");
        QVERIFY(QFile::copy(_a4, replacement));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(replacement, path));
    }

    QFuture<PdfPermissions> reading = testEngine().permissions(opened.document);
    AWAIT(reading);
    QFuture<QList<PdfPageInfo>> infos = testEngine().readPageInfos(opened.document, 0, 0);
    AWAIT(infos);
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

void TestPdfEngineStructure::fileChangedInPlaceIsNoLongerRead_data()
{
    QTest::addColumn<QByteArray>("newContents");
    QTest::newRow("rewritten with another document") << QByteArray();
    QTest::newRow("cut short") << QByteArray("%PDF-1.4\n");
    QTest::newRow("emptied") << QByteArray("");
}

// Pages of a file rewritten in place are not drawn from the new bytes (the old
// cross-reference table would read them as anything), and no request waits for bytes
// that are gone: renders and text reads come back empty.
void TestPdfEngineStructure::fileChangedInPlaceIsNoLongerRead()
{
    QFETCH(QByteArray, newContents);
    const QString path = _fixtures.uniform(QStringLiteral("changing-%1.pdf").arg(QTest::currentDataTag()), 3);
    QVERIFY(!path.isEmpty());
    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    const QSize size(119, 168);
    QVERIFY(!renderOrFail(opened.document, 0, size).isNull());

    if (newContents.isNull()) {
        QFile other(_a4);
        QVERIFY(other.open(QIODevice::ReadOnly));
        newContents = other.readAll();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(newContents), newContents.size());
    file.close();

    QVERIFY(renderOrFail(opened.document, 2, size).isNull());
    QVERIFY(renderOrFail(opened.document, 0, size).isNull());
    QFuture<PdfPageText> text = testEngine().readText(opened.document, 1);
    AWAIT(text);
    QVERIFY(text.result().text.isEmpty());
}

void TestPdfEngineStructure::pageInfosTellRotationsThatOpeningLeavesUnread_data()
{
    QTest::addColumn<int>("turnedPage");  // 1-based
    QTest::addColumn<int>("rotation");
    QTest::newRow("first page, 90") << 1 << 90;
    QTest::newRow("middle page, 270") << 2 << 270;
    QTest::newRow("last page, 180") << 3 << 180;
}

void TestPdfEngineStructure::pageInfosTellRotationsThatOpeningLeavesUnread()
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
    const QString path =
        _fixtures.rotated(source, QStringLiteral("three-turned-%1.pdf").arg(turnedPage), rotation, turnedPage);
    QVERIFY(!path.isEmpty());
    const QSizeF turnedSize = rotation % 180 == 0 ? upright : upright.transposed();

    const PdfOpenResult opened = openOrFail(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.firstPage.size, turnedPage == 1 ? turnedSize : upright);
    QCOMPARE(opened.firstPage.rotation, 0);

    // Batches that start past the first page and one that starts at it agree.
    QFuture<QList<PdfPageInfo>> tail = testEngine().readPageInfos(opened.document, 1, 0);
    QFuture<QList<PdfPageInfo>> all = testEngine().readPageInfos(opened.document, 0, 60000);
    AWAIT(tail);
    AWAIT(all);
    QCOMPARE(all.result().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const bool turned = i + 1 == turnedPage;
        QCOMPARE(all.result()[i].rotation, turned ? rotation : 0);
        QCOMPARE(all.result()[i].size, turned ? turnedSize : upright);
    }
    QVERIFY(!tail.result().isEmpty());
    QCOMPARE(tail.result().first().rotation, all.result()[1].rotation);
}

// Reading every page's size and frame needs a second module document and the structure's
// parser, which hold megabytes for a long document; both go once the last page was read,
// and the frames found stay known.
void TestPdfEngineStructure::readingAllPageInfosLetsGoOfWhatItNeededOnly()
{
    const QList<QSizeF> sizes = {{595, 842}, {792, 612}, {300, 400}, {595, 842}};
    const QString path = _fixtures.sized(QStringLiteral("four-sizes.pdf"), sizes);
    QVERIFY(!path.isEmpty());
    std::optional<PdfOpenFailure> failure;
    const std::unique_ptr<PdfHelperDocument> document = PdfHelperDocument::open(path, failure);
    QVERIFY(document);
    for (int page = 0; page < sizes.size(); ++page) {
        const PdfPageInfo info = document->pageInfo(page);
        QCOMPARE(info.size, sizes[page]);
        const bool last = page == sizes.size() - 1;
        QCOMPARE(document->holdsSizeReader(), !last);
#ifdef ORVALIS_HAVE_QPDF
        QCOMPARE(document->holdsStructureParser(), !last);
#endif
    }
#ifdef ORVALIS_HAVE_QPDF
    const std::optional<PdfPageFrame> frame = document->pageFrame(1);
    QVERIFY(frame.has_value());
    QCOMPARE(frame->displaySize(), sizes[1]);
#endif
    // Asked again, the sizes are read again.
    QCOMPARE(document->pageInfo(2).size, sizes[2]);
    QVERIFY(document->holdsSizeReader());
}

void TestPdfEngineStructure::aPageTreeListingMorePagesIsLetGoOfAfterTheLastCountedPage()
{
#ifndef ORVALIS_HAVE_QPDF
    QSKIP("built without qpdf");
#else
    const QString path = _fixtures.miscountedPageTree(QStringLiteral("miscounted.pdf"), 4, 2);
    QVERIFY(!path.isEmpty());
    std::optional<PdfOpenFailure> failure;
    const std::unique_ptr<PdfHelperDocument> document = PdfHelperDocument::open(path, failure);
    QVERIFY(document);
    // The engine believes the stated count; the walk of the page tree would go on past it.
    QCOMPARE(document->pageCount(), 2);
    QCOMPARE(document->pageInfo(0).size, QSizeF(595, 842));
    QVERIFY(document->holdsStructureParser());
    QCOMPARE(document->pageInfo(1).size, QSizeF(595, 842));
    QVERIFY(!document->holdsStructureParser());
    QVERIFY(!document->holdsSizeReader());
#endif
}

QTEST_MAIN(TestPdfEngineStructure)
#include "tst_pdf_engine_structure.moc"
