// The file a view shows, opened on an engine that answers when the test says so: what an open
// gives, why it failed, which answers count once another open, a close or a change of the file
// on disk came in between, and when the permission word is due. The file watch's waits run on a
// clock the tests step; they look at the file through the watch when they choose.

#include "document_view/file_change_rule.h"
#include "document_view/open_failure_text.h"
#include "document_view/opened_document.h"
#include "support/fake_document_engine.h"
#include "support/native_name_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(PdfOpenFailure)
Q_DECLARE_METATYPE(std::optional<PdfOpenFailure>)

namespace {

using State = OpenedDocument::State;

const QSizeF kA4(595, 842);
const QSizeF kLetter(612, 792);

PdfOpenResult failedWith(std::optional<PdfOpenFailure> failure)
{
    return PdfOpenResult{nullptr, std::move(failure), 0, PdfPageInfo()};
}

QList<QSizeF> sizesOf(const QList<PageSizeEntry>& entries)
{
    QList<QSizeF> sizes;
    for (const PageSizeEntry& entry : entries)
        sizes << entry.size;
    return sizes;
}

QString nameOf(State state)
{
    switch (state) {
    case State::Empty:
        return QStringLiteral("Empty");
    case State::Loading:
        return QStringLiteral("Loading");
    case State::Open:
        return QStringLiteral("Open");
    case State::Failed:
        return QStringLiteral("Failed");
    }
    return QString();
}

}  // namespace

class TestOpenedDocument : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anOpenGivesTheDocumentAndItsPageSizes();
    void aFailedOpenSaysWhy_data();
    void aFailedOpenSaysWhy();
    void onlyTheLatestOpenCounts_data();
    void onlyTheLatestOpenCounts();
    void aCloseWhileOpeningDropsTheAnswer_data();
    void aCloseWhileOpeningDropsTheAnswer();

    void aChangedFileOpensAgainInPlace();
    void aChangeWhileOpeningStartsTheOpenOver();
    void aReopenAnsweredAfterAnotherFileWasOpenedIsDropped_data();
    void aReopenAnsweredAfterAnotherFileWasOpenedIsDropped();
    void aVersionThatStaysUnopenableFailsAndALaterOneOpens();
    void anotherFileOpenedAfterTheFailureTakesNoneOfItsSizes();
    void aFileDeletedWhileOpeningAgainLeavesTheDocument();

    void thePermissionWordIsDueOncePerDocument();

private:
    void create();
    // A file of its own for each name, `bytes` long.
    QString file(const QString& name, int bytes = 100);
    void answerOpen(int index, const PdfOpenResult& result);
    // Opens `path` and answers with a document of `pageCount` pages.
    void openAs(const QString& path, int pageCount);
    // Rewrites `path` (to `bytes` bytes) and lets the change settle on the watch's clock.
    void changeAndSettle(const QString& path, int bytes);
    // Opens `path` as three pages of sizes A4, Letter, Letter; then the file becomes a version
    // that does not open (`failure`) and stays so for the grace.
    void openAndFailAfterAChange(const QString& path, const PdfOpenFailure& failure);

    QTemporaryDir dir;
    qint64 now = 0;
    std::unique_ptr<FakeDocumentEngine> engine;
    std::unique_ptr<OpenedDocument> document;
    QStringList events;  // what the document said, in order
};

void TestOpenedDocument::init()
{
    QVERIFY(dir.isValid());
    now = 1000;
    events.clear();
    engine = std::make_unique<FakeDocumentEngine>();
    create();
}

void TestOpenedDocument::cleanup()
{
    document.reset();
    engine.reset();
}

void TestOpenedDocument::create()
{
    document = std::make_unique<OpenedDocument>(
        *engine, [this] { return now; }, PageSizeLoader::Timing{0, 250});
    OpenedDocument* d = document.get();
    connect(d, &OpenedDocument::opened, d, [this](State left) { events << "opened from " + nameOf(left); });
    connect(d, &OpenedDocument::failed, d, [this](State left) { events << "failed from " + nameOf(left); });
    connect(d, &OpenedDocument::openFinished, d, [this] { events << "open finished"; });
    connect(d, &OpenedDocument::openStartedOver, d, [this] { events << "started over"; });
    connect(d, &OpenedDocument::reopened, d,
            [this](int old) { events << QStringLiteral("reopened from %1").arg(old); });
    connect(d, &OpenedDocument::pageSizesRead, d, [this] { events << "sizes read"; });
    connect(d, &OpenedDocument::permissionsDue, d, [this] { events << "permissions due"; });
}

QString TestOpenedDocument::file(const QString& name, int bytes)
{
    const QString path = dir.filePath(name);
    return writeFileBytes(path, QByteArray(bytes, 'x')) ? path : QString();
}

void TestOpenedDocument::answerOpen(int index, const PdfOpenResult& result)
{
    engine->opens[index]->addResult(result);
    engine->opens[index]->finish();
}

void TestOpenedDocument::openAs(const QString& path, int pageCount)
{
    const qsizetype before = engine->opens.size();
    document->open(path);
    QCOMPARE(engine->opens.size(), before + 1);
    answerOpen(int(before), FakeDocumentEngine::openResult(pageCount));
    QTRY_COMPARE(document->state(), State::Open);
    events.clear();
}

void TestOpenedDocument::changeAndSettle(const QString& path, int bytes)
{
    QVERIFY(writeFileBytes(path, QByteArray(bytes, 'y')));
    QTRY_VERIFY(document->fileWatch().isSettling());
    now += FileChangeRule::kSettleMs;
    document->fileWatch().check();
}

void TestOpenedDocument::openAndFailAfterAChange(const QString& path, const PdfOpenFailure& failure)
{
    openAs(path, 3);
    QTRY_COMPARE(engine->pageInfoReads.size(), 1);
    engine->finishPageInfoRead(0, {kLetter, kLetter});
    QTRY_VERIFY(document->arePageSizesSettled());
    const PdfDocumentRef shown = document->document();
    events.clear();

    const qint64 changedAt = now;
    changeAndSettle(path, 50);
    const qsizetype reopen = engine->opens.size() - 1;
    answerOpen(int(reopen), failedWith(failure));
    QTRY_VERIFY(document->fileWatch().isUnopenable());
    QCOMPARE(document->state(), State::Open);
    QCOMPARE(document->document(), shown);
    QVERIFY(events.isEmpty());

    now = changedAt + FileChangeRule::kUnopenableGraceMs - 1;
    document->fileWatch().check();
    QCOMPARE(document->state(), State::Open);
    now = changedAt + FileChangeRule::kUnopenableGraceMs;
    document->fileWatch().check();
    QCOMPARE(document->state(), State::Failed);
    QCOMPARE(events, QStringList({"failed from Open"}));
    QCOMPARE(document->failure()->kind, failure.kind);
    QVERIFY(!document->document());
}

// Page 1's size comes with the open, the others take it until their own are read.
void TestOpenedDocument::anOpenGivesTheDocumentAndItsPageSizes()
{
    const QString path = file(QStringLiteral("three.pdf"));
    document->open(path);
    QCOMPARE(document->state(), State::Loading);
    QCOMPARE(document->path(), path);
    QCOMPARE(document->fileWatch().path(), path);
    QCOMPARE(engine->opens.size(), 1);

    PdfOpenResult result = FakeDocumentEngine::openResult(3);
    result.firstPage.size = kLetter;
    answerOpen(0, result);
    QTRY_COMPARE(document->state(), State::Open);
    QCOMPARE(events, QStringList({"opened from Loading", "open finished"}));
    QCOMPARE(document->document(), result.document);
    QCOMPARE(document->pageCount(), 3);
    QVERIFY(!document->failure());
    QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>({kLetter, kLetter, kLetter}));
    QVERIFY(!document->arePageSizesSettled());

    QTRY_COMPARE(engine->pageInfoReads.size(), 1);
    QCOMPARE(engine->pageInfoReads[0].firstPageIndex, 1);
    engine->finishPageInfoRead(0, {kA4, kA4});
    QTRY_VERIFY(document->arePageSizesSettled());
    QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>({kLetter, kA4, kA4}));
    QCOMPARE(events.last(), QStringLiteral("sizes read"));
}

void TestOpenedDocument::aFailedOpenSaysWhy_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<std::optional<PdfOpenFailure>>("given");
    QTest::addColumn<PdfOpenFailure>("failure");
    const PdfOpenFailure password = pdfOpenFailure(PdfiumError::Password);
    const PdfOpenFailure format = pdfOpenFailure(PdfiumError::Format);
    QTest::newRow("a password") << true << std::optional(password) << password;
    QTest::newRow("not a PDF file") << true << std::optional(format) << format;
    QTest::newRow("a failure without a reason") << true << std::optional<PdfOpenFailure>() << PdfOpenFailure();
    QTest::newRow("no answer from the engine") << false << std::optional<PdfOpenFailure>() << PdfOpenFailure();
}

void TestOpenedDocument::aFailedOpenSaysWhy()
{
    QFETCH(bool, answered);
    QFETCH(std::optional<PdfOpenFailure>, given);
    QFETCH(PdfOpenFailure, failure);
    document->open(file(QStringLiteral("broken.pdf")));
    if (answered)
        engine->opens[0]->addResult(failedWith(given));
    engine->opens[0]->finish();
    QTRY_COMPARE(document->state(), State::Failed);
    QCOMPARE(events, QStringList({"failed from Loading", "open finished"}));
    QVERIFY(document->failure());
    QCOMPARE(openFailureText(*document->failure()), openFailureText(failure));
    QCOMPARE(document->failure()->kind, failure.kind);
    QVERIFY(!document->document());
    QCOMPARE(document->pageCount(), 0);
    QVERIFY(document->pageSizes().isEmpty());
}

// An open asked for while another is under way takes its place: the earlier one is given up,
// and its answer, whenever it comes, changes nothing.
void TestOpenedDocument::onlyTheLatestOpenCounts_data()
{
    QTest::addColumn<bool>("earlierOpens");
    QTest::addColumn<bool>("earlierAnswersFirst");
    QTest::newRow("an earlier document, answered first") << true << true;
    QTest::newRow("an earlier failure, answered first") << false << true;
    QTest::newRow("an earlier document, answered last") << true << false;
    QTest::newRow("an earlier failure, answered last") << false << false;
}

void TestOpenedDocument::onlyTheLatestOpenCounts()
{
    QFETCH(bool, earlierOpens);
    QFETCH(bool, earlierAnswersFirst);
    const QString first = file(QStringLiteral("first.pdf"));
    const QString second = file(QStringLiteral("second.pdf"));
    document->open(first);
    document->open(second);
    QCOMPARE(engine->opens.size(), 2);
    QVERIFY(engine->opens[0]->isCanceled());  // the engine stops it
    QCOMPARE(document->path(), second);
    QCOMPARE(document->fileWatch().path(), second);
    const PdfOpenResult earlier =
        earlierOpens ? FakeDocumentEngine::openResult(7) : failedWith(pdfOpenFailure(PdfiumError::Format));
    const PdfOpenResult later = FakeDocumentEngine::openResult(2);

    if (earlierAnswersFirst) {
        answerOpen(0, earlier);
        QCoreApplication::processEvents();
        QCOMPARE(document->state(), State::Loading);
        QVERIFY(events.isEmpty());
        answerOpen(1, later);
        QTRY_COMPARE(document->state(), State::Open);
    } else {
        answerOpen(1, later);
        QTRY_COMPARE(document->state(), State::Open);
        answerOpen(0, earlier);
        QCoreApplication::processEvents();
    }
    QCOMPARE(document->state(), State::Open);
    QCOMPARE(document->document(), later.document);
    QCOMPARE(document->pageCount(), 2);
    QCOMPARE(events, QStringList({"opened from Loading", "open finished"}));
}

void TestOpenedDocument::aCloseWhileOpeningDropsTheAnswer_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("a document") << true;
    QTest::newRow("a failure") << false;
}

void TestOpenedDocument::aCloseWhileOpeningDropsTheAnswer()
{
    QFETCH(bool, opens);
    const QString path = file(QStringLiteral("closed.pdf"));
    document->open(path);
    document->close();
    QCOMPARE(document->state(), State::Empty);
    QVERIFY(engine->opens[0]->isCanceled());
    QVERIFY(document->fileWatch().path().isEmpty());
    answerOpen(0, opens ? FakeDocumentEngine::openResult(4) : failedWith(pdfOpenFailure(PdfiumError::File)));
    QCoreApplication::processEvents();
    QCOMPARE(document->state(), State::Empty);
    QVERIFY(!document->document());
    QVERIFY(!document->failure());
    QVERIFY(events.isEmpty());
    // Nor does the file open again when it changes.
    QVERIFY(writeFileBytes(path, QByteArray(300, 'z')));
    document->fileWatch().check();
    now += FileChangeRule::kSettleMs;
    document->fileWatch().check();
    QCOMPARE(engine->opens.size(), 1);
}

// A version that opens takes the place of the document; until its pages' sizes are read they
// keep those of the version before, not page 1's.
void TestOpenedDocument::aChangedFileOpensAgainInPlace()
{
    const QString path = file(QStringLiteral("changed.pdf"));
    openAs(path, 3);
    QTRY_COMPARE(engine->pageInfoReads.size(), 1);
    engine->finishPageInfoRead(0, {kLetter, kA4});
    QTRY_VERIFY(document->arePageSizesSettled());
    events.clear();

    changeAndSettle(path, 200);
    QCOMPARE(engine->opens.size(), 2);
    QCOMPARE(document->state(), State::Open);  // the version before, until this one has opened
    const PdfOpenResult newer = FakeDocumentEngine::openResult(4);
    answerOpen(1, newer);
    QTRY_COMPARE(events, QStringList({"reopened from 3"}));
    QCOMPARE(document->state(), State::Open);
    QCOMPARE(document->document(), newer.document);
    QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>({kA4, kLetter, kA4, kA4}));
}

void TestOpenedDocument::aChangeWhileOpeningStartsTheOpenOver()
{
    const QString path = file(QStringLiteral("opening.pdf"));
    document->open(path);
    changeAndSettle(path, 200);
    QCOMPARE(events, QStringList({"started over"}));
    QCOMPARE(document->state(), State::Loading);
    QCOMPARE(engine->opens.size(), 2);
    QVERIFY(engine->opens[0]->isCanceled());
    answerOpen(0, FakeDocumentEngine::openResult(9));
    QCoreApplication::processEvents();
    QCOMPARE(document->state(), State::Loading);
    answerOpen(1, FakeDocumentEngine::openResult(5));
    QTRY_COMPARE(document->state(), State::Open);
    QCOMPARE(document->pageCount(), 5);
    QCOMPARE(events, QStringList({"started over", "opened from Loading", "open finished"}));
}

// The file shown changed and is being opened again when another file is opened: the answer for
// the version of the first file, document or failure, is not the second file's.
void TestOpenedDocument::aReopenAnsweredAfterAnotherFileWasOpenedIsDropped_data()
{
    QTest::addColumn<bool>("reopenOpens");
    QTest::addColumn<bool>("secondOpens");
    QTest::newRow("a new version, then the other file") << true << true;
    QTest::newRow("a new version, then the other file's failure") << true << false;
    QTest::newRow("an unopenable version, then the other file") << false << true;
}

void TestOpenedDocument::aReopenAnsweredAfterAnotherFileWasOpenedIsDropped()
{
    QFETCH(bool, reopenOpens);
    QFETCH(bool, secondOpens);
    const QString path = file(QStringLiteral("first.pdf"));
    const QString other = file(QStringLiteral("other.pdf"));
    openAs(path, 3);
    changeAndSettle(path, 200);
    QCOMPARE(engine->opens.size(), 2);
    document->open(other);
    QCOMPARE(engine->opens.size(), 3);
    QVERIFY(engine->opens[1]->isCanceled());

    answerOpen(1, reopenOpens ? FakeDocumentEngine::openResult(8) : failedWith(pdfOpenFailure(PdfiumError::Format)));
    QCoreApplication::processEvents();
    QCOMPARE(document->state(), State::Loading);
    QVERIFY(events.isEmpty());
    QVERIFY(!document->fileWatch().isUnopenable());

    const PdfOpenFailure failure = pdfOpenFailure(PdfiumError::Password);
    answerOpen(2, secondOpens ? FakeDocumentEngine::openResult(6) : failedWith(failure));
    QTRY_VERIFY(document->state() != State::Loading);
    QCOMPARE(document->path(), other);
    if (secondOpens) {
        QCOMPARE(events, QStringList({"opened from Loading", "open finished"}));
        QCOMPARE(document->pageCount(), 6);
        // Page 1's size for the others: none of the first file's.
        QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>(6, kA4));
    } else {
        QCOMPARE(events, QStringList({"failed from Loading", "open finished"}));
        QCOMPARE(document->failure()->kind, failure.kind);
    }
}

// The file stays a version that does not open: the document stays for the grace after its last
// change, then fails; the version that opens after that opens as the file did at first, with the
// page sizes of the last version that opened until its own are read.
void TestOpenedDocument::aVersionThatStaysUnopenableFailsAndALaterOneOpens()
{
    const QString path = file(QStringLiteral("paused.pdf"));
    openAndFailAfterAChange(path, pdfOpenFailure(PdfiumError::Format));
    if (QTest::currentTestFailed())
        return;

    // Another version that does not open: it fails again, with its own reason.
    changeAndSettle(path, 60);
    QCOMPARE(engine->opens.size(), 3);
    const PdfOpenFailure password = pdfOpenFailure(PdfiumError::Password);
    answerOpen(2, failedWith(password));
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events.last(), QStringLiteral("failed from Failed"));
    QCOMPARE(document->failure()->kind, password.kind);

    changeAndSettle(path, 300);
    QCOMPARE(engine->opens.size(), 4);
    answerOpen(3, FakeDocumentEngine::openResult(4));
    QTRY_COMPARE(document->state(), State::Open);
    QCOMPARE(events.last(), QStringLiteral("opened from Failed"));
    QVERIFY(!events.contains("open finished"));  // the open asked for ended long ago
    QVERIFY(!document->failure());
    QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>({kA4, kLetter, kLetter, kA4}));
}

// The sizes kept through the failure are the file's: another file opened then has none of them.
void TestOpenedDocument::anotherFileOpenedAfterTheFailureTakesNoneOfItsSizes()
{
    openAndFailAfterAChange(file(QStringLiteral("failed.pdf")), pdfOpenFailure(PdfiumError::Format));
    if (QTest::currentTestFailed())
        return;
    const QString other = file(QStringLiteral("other.pdf"));
    openAs(other, 4);
    QCOMPARE(sizesOf(document->pageSizes()), QList<QSizeF>(4, kA4));
}

// A version that did not open because the file was deleted meanwhile is no version: the document
// stays, and no grace starts.
void TestOpenedDocument::aFileDeletedWhileOpeningAgainLeavesTheDocument()
{
    const QString path = file(QStringLiteral("deleted.pdf"));
    openAs(path, 3);
    const PdfDocumentRef shown = document->document();
    changeAndSettle(path, 200);
    QCOMPARE(engine->opens.size(), 2);
    QVERIFY(QFile::remove(path));
    answerOpen(1, failedWith(pdfOpenFailure(PdfiumError::File)));
    QTRY_VERIFY(engine->opens[1]->future().isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(document->state(), State::Open);
    QCOMPARE(document->document(), shown);
    QVERIFY(!document->fileWatch().isUnopenable());
    now += FileChangeRule::kUnopenableGraceMs * 2;
    document->fileWatch().check();
    QCOMPARE(document->state(), State::Open);
    QVERIFY(events.isEmpty());
}

// Reading the word parses the file's structure: it waits for the document's first page image,
// and is due once for every document opened, a new version of the file included.
void TestOpenedDocument::thePermissionWordIsDueOncePerDocument()
{
    const QString path = file(QStringLiteral("permissions.pdf"));
    document->open(path);
    document->notePageImageArrived();  // an image of no document yet
    answerOpen(0, FakeDocumentEngine::openResult(3));
    QTRY_COMPARE(document->state(), State::Open);
    QCOMPARE(events.count("permissions due"), 0);
    document->notePageImageArrived();
    document->notePageImageArrived();
    QCOMPARE(events.count("permissions due"), 1);

    changeAndSettle(path, 200);
    answerOpen(1, FakeDocumentEngine::openResult(3));
    QTRY_VERIFY(events.contains("reopened from 3"));
    QCOMPARE(events.count("permissions due"), 1);
    document->notePageImageArrived();
    document->notePageImageArrived();
    QCOMPARE(events.count("permissions due"), 2);

    const QString other = file(QStringLiteral("other.pdf"));
    document->open(other);
    document->notePageImageArrived();
    engine->opens[2]->addResult(failedWith(pdfOpenFailure(PdfiumError::Format)));
    engine->opens[2]->finish();
    QTRY_COMPARE(document->state(), State::Failed);
    document->notePageImageArrived();  // a failure has no word to read
    QCOMPARE(events.count("permissions due"), 2);

    openAs(path, 2);
    document->notePageImageArrived();
    QCOMPARE(events, QStringList({"permissions due"}));
}

QTEST_GUILESS_MAIN(TestOpenedDocument)
#include "tst_opened_document.moc"
