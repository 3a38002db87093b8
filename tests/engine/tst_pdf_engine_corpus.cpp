/*
 * Runs the PDF files of a corpus folder through the engine one after another and requires every
 * request to finish, whatever the file holds. A file may be refused, but only with a failure to
 * show for it. One that opens gives its page sizes, a few images, the first page's text and its
 * permissions, each awaited with a time limit. The run ends by checking that the engine holds no
 * document open any more.
 */
#include "engine/client/pdf_engine.h"
#include "support/corpus_folder.h"
#include "support/test_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace {

// Files above this size are left out to keep the run short: every other file of the corpus
// is taken, whatever the machine's speed.
constexpr qint64 largestFileBytes = 4 * 1024 * 1024;
// Images are drawn of this many pages of a file; text is read of its first page.
constexpr int pagesPerFile = 3;
// One request that takes longer than this counts as hanging.
constexpr int requestTimeoutMs = 60 * 1000;

// Waits in short event loop turns, so queued events are still served. The future is asked once
// more at the end, so an answer that lands just as the time runs out still counts.
template <typename T>
bool finishes(const QFuture<T>& future)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < requestTimeoutMs)
        QTest::qWait(1);
    return future.isFinished();
}

}  // namespace

class TestPdfEngineCorpus : public QObject {
    Q_OBJECT

private slots:
    void everyRequestOnRealFilesFinishes();
};

void TestPdfEngineCorpus::everyRequestOnRealFilesFinishes()
{
    const QString dir = corpusFolder();
    // A missing corpus skips the test, but a corpus folder without PDF files fails it below.
    if (dir.isEmpty())
        QSKIP("no corpus of real-world PDF files here");
    PdfEngine& engine = testEngine();
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());

    QFileInfoList taken;
    for (const QFileInfo& file : files) {
        if (file.size() <= largestFileBytes)
            taken.append(file);
    }
    QVERIFY(!taken.isEmpty());
    qInfo("%lld of the corpus's %lld files, all of those up to %lld bytes", qint64(taken.size()), qint64(files.size()),
          largestFileBytes);

    QElapsedTimer run;
    run.start();
    int opened = 0;
    int refused = 0;
    int pagesDrawn = 0;
    for (const QFileInfo& file : taken) {
        // Names the file in failure messages; the first failed check returns from the test, so
        // later files are not tried.
        const QByteArray name = file.fileName().toUtf8();
        QElapsedTimer timer;
        timer.start();
        QFuture<PdfOpenResult> opening = engine.open(file.filePath());
        QVERIFY2(finishes(opening), name);
        const PdfOpenResult result = opening.result();
        if (!result.document) {
            QVERIFY2(result.failure, name);
            ++refused;
            continue;
        }
        ++opened;
        QCOMPARE(result.document->pageCount(), result.pageCount);

        // Each batch starts where the last ended: were 250 sizes to come at a time, 600 pages
        // would be asked from 0, 250 and 500. An empty batch must fail, or this loop would never
        // advance.
        int known = 0;
        while (known < result.pageCount) {
            QFuture<QList<PdfPageInfo>> batch = engine.readPageInfos(result.document, known);
            QVERIFY2(finishes(batch), name);
            QVERIFY2(!batch.result().isEmpty(), name);
            known += int(batch.result().size());
        }
        for (int page = 0; page < qMin(pagesPerFile, result.pageCount); ++page) {
            // Both renders are asked for before either is awaited: the whole page small, then a
            // 100 by 100 part of it at a larger scale.
            QFuture<QImage> image = engine.render(result.document, page, QSize(120, 160), {}, makeCancelFlag());
            QFuture<QImage> part =
                engine.render(result.document, page, QSize(600, 800), QRect(150, 200, 100, 100), makeCancelFlag());
            QVERIFY2(finishes(image), name);
            QVERIFY2(finishes(part), name);
            // A null image is no failure here, it is just not counted.
            pagesDrawn += !image.result().isNull();
        }
        if (result.pageCount > 0) {
            QFuture<PdfPageText> text = engine.readText(result.document, 0);
            QVERIFY2(finishes(text), name);
            QCOMPARE(text.result().chars.size(), text.result().text.size());
        }
        QFuture<PdfPermissions> permissions = engine.permissions(result.document);
        QVERIFY2(finishes(permissions), name);
        if (timer.elapsed() > 2000)
            qInfo("%s took %lld ms", name.constData(), timer.elapsed());
    }
    qInfo("%d files opened, %d refused, %d pages drawn in %lld ms", opened, refused, pagesDrawn, run.elapsed());
    // Polled, as the last handle went only when the loop body ended and the count may take a
    // moment to reach zero.
    QTRY_COMPARE_WITH_TIMEOUT(engine.activity().openDocuments, 0, 10000);
}

QTEST_MAIN(TestPdfEngineCorpus)
#include "tst_pdf_engine_corpus.moc"
