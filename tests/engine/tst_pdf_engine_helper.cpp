// The engine's helper process as the program meets it: a render nobody wants any more is
// stopped, a helper that crashes, aborts, hangs or is killed is replaced and the view's
// requests carry on, a page or an open that keeps ending the helper is given up, the open's
// answer never waits for page 1's image, and quitting never waits for a render.
//
// The helper acts out its faults from a plan in its environment (ORVALIS_PDF_HELPER_FAULTS),
// which only builds with test hooks read.

#include "engine/client/pdf_engine.h"
#include "engine/client/pdf_helper_limits.h"
#include "engine/client/pdf_helper_process.h"
#include "engine/helper/pdf_file_snapshot.h"
#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Spares are started beside any render that runs long, however young the helper.
std::unique_ptr<PdfEngine> engineWithFaults(
    const QByteArray& plan, PdfEngine::Options options = [] {
        PdfEngine::Options spareAtOnce;
        spareAtOnce.standbyHelperMinimumAgeMs = 0;
        return spareAtOnce;
    }())
{
    options.helperEnvironment << "ORVALIS_PDF_HELPER_FAULTS=" + plan;
    return std::make_unique<PdfEngine>(options);
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

const QSize kSmall(60, 85);

// A helper program at `script` that starts only while the file `working` exists, as an install
// broken and mended again; empty when it could not be written.
QString writeHelperThatNeeds(const QString& working, const QString& script)
{
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n[ -e '" + QFile::encodeName(working) + "' ] || exit 127\nexec '"
               + QFile::encodeName(PdfHelperProcess::executablePath()) + "' \"$@\"\n");
    file.close();
    const bool executable =
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return executable ? script : QString();
}

}  // namespace

class TestPdfEngineHelper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void anUnwantedSlowRenderIsStopped_data();
    void anUnwantedSlowRenderIsStopped();
    void aWantedSlowRenderRunsToItsEnd();
    void aSpareHelperTakesOverFromALongRender();
    void theSpareHelperEndsWhenTheEngineIsIdle();
    void aYoungHelperGetsNoSpare();
    void aPageThatEndsTheHelperTwiceIsGivenUp_data();
    void aPageThatEndsTheHelperTwiceIsGivenUp();
    void aKilledHelperIsReplacedAndItsDocumentsOpenedAgain();
    void aHelperThatOpenedItsShareIsRenewedAtTheNextOpen();
    void aRenderUnderWayWhenTheHelperIsKilledIsAnsweredOnce();
    void anOpenThatEndsTheHelperTwiceFails();
    void aFileThatHoldsTheEngineFailsAtItsDeadline();
    void aHungHelperIsReplaced_data();
    void aHungHelperIsReplaced();
    void noHelperToBeHadFailsEveryRequestUntilOneStarts();
    void aMissingHelperProgramIsSaid();
    void pagesAskedWhileNoHelperCanBeHadAreDrawnOnceOneStarts();
    void readsNobodyWantsAnyMoreAreNotSent();
    void aFileReplacedWhileAPageDrawsLongOpensFirst();
    void anOpenNobodyWaitsForIsStopped_data();
    void anOpenNobodyWaitsForIsStopped();
    void theHelperIsLockedDown();
    void theHelperRunsWithinItsLimits_data();
    void theHelperRunsWithinItsLimits();
    void aHelperThatHoldsMuchMemoryWhenIdleIsRenewed();
    void theHelperEndsWithTheProgram();
    void shuttingDownDoesNotWaitForARender();
    void shuttingDownWhileRequestsHoldTheLastReference();

private:
    PdfFixtures _fixtures;
    QString _pages;
};

void TestPdfEngineHelper::initTestCase()
{
#ifndef ORVALIS_HELPER_FAULTS
    QSKIP("the helper acts out faults only in builds with ORVALIS_HELPER_TEST_HOOKS");
#endif
    QVERIFY(_fixtures.isValid());
    _pages = _fixtures.uniform(QStringLiteral("pages.pdf"), 4);
    QVERIFY(!_pages.isEmpty());
    QVERIFY(!PdfHelperProcess::executablePath().isEmpty());
}

void TestPdfEngineHelper::anUnwantedSlowRenderIsStopped_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("slow") << QByteArray("slow@1:60000");
    QTest::newRow("hanging") << QByteArray("hang@1");
}

// The user moves on while a page takes minutes: the page asked for next is drawn long before
// the slow one would have ended, and the slow one's request gets no image.
void TestPdfEngineHelper::anUnwantedSlowRenderIsStopped()
{
    QFETCH(QByteArray, fault);
    const auto engine = engineWithFaults(fault);
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    const int startsBefore = engine->activity().helperStarts;

    const int sentBefore = engine->activity().rendersSent;
    const PdfCancelFlag slowFlag = makeCancelFlag();
    QFuture<QImage> slow = engine->render(document, 1, kSmall, {}, slowFlag);
    QFuture<QImage> next = engine->render(document, 2, kSmall, {}, makeCancelFlag());
    // Not wanted any more once the helper has it under way.
    QTRY_VERIFY(engine->activity().rendersSent > sentBefore);
    slowFlag->store(true);
    // 60 s of slowness, or forever: an answer within 20 s means the render was stopped.
    QVERIFY2(finishes(next, 20000), "the page asked for next waited for the unwanted one");
    QVERIFY(!next.result().isNull());
    QVERIFY(slow.isFinished());
    QVERIFY(slow.result().isNull());
    QCOMPARE(engine->activity().helperStarts, startsBefore + 1);
}

// Without the flag the slow render is what the user waits for: it is not stopped, and the next
// request comes after it.
void TestPdfEngineHelper::aWantedSlowRenderRunsToItsEnd()
{
    const auto engine = engineWithFaults("slow@1:1500");
    engine->open(_pages);
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    const int startsBefore = engine->activity().helperStarts;
    QFuture<QImage> slow = engine->render(document, 1, kSmall, {}, makeCancelFlag());
    QFuture<QImage> next = engine->render(document, 2, kSmall, {}, makeCancelFlag());
    AWAIT(next);
    QVERIFY(slow.isFinished());
    QVERIFY(!slow.result().isNull());
    QVERIFY(!next.result().isNull());
    QCOMPARE(engine->activity().helperStarts, startsBefore);
}

// A render that has run long is the one most likely to be stopped: a spare helper starts beside
// it, and it is the spare, already started, that serves the next page once the long render is.
void TestPdfEngineHelper::aSpareHelperTakesOverFromALongRender()
{
    const auto engine = engineWithFaults("slow@1:60000");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QCOMPARE(engine->activity().standbyHelper, 0);

    const PdfCancelFlag slowFlag = makeCancelFlag();
    QFuture<QImage> slow = engine->render(document, 1, kSmall, {}, slowFlag);
    QTRY_VERIFY(engine->activity().standbyHelper != 0);
    const pid_t spare = engine->activity().standbyHelper;
    const pid_t serving = engine->activity().helper;
    QVERIFY(spare != serving);

    slowFlag->store(true);
    QFuture<QImage> next = engine->render(document, 2, kSmall, {}, makeCancelFlag());
    QVERIFY2(finishes(next, 20000), "the page asked for next waited for the unwanted one");
    QVERIFY(!next.result().isNull());
    QCOMPARE(engine->activity().helper, spare);
    QCOMPARE(engine->activity().standbyHelper, 0);
    QTRY_VERIFY(processIsGone(serving));
}

// A long render that is wanted runs to its end in the helper that began it; the spare started
// meanwhile goes once the engine has nothing left to do.
void TestPdfEngineHelper::theSpareHelperEndsWhenTheEngineIsIdle()
{
    const auto engine = engineWithFaults("slow@1:3000");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const pid_t serving = engine->activity().helper;
    QFuture<QImage> slow = engine->render(opening.result().document, 1, kSmall, {}, makeCancelFlag());
    QTRY_VERIFY(engine->activity().standbyHelper != 0);
    const pid_t spare = engine->activity().standbyHelper;

    AWAIT(slow);
    QVERIFY(!slow.result().isNull());
    QTRY_VERIFY(processIsGone(spare));
    QCOMPARE(engine->activity().standbyHelperStarts, 1);
    QCOMPARE(engine->activity().standbyHelper, 0);
    QCOMPARE(engine->activity().helper, serving);
}

// A helper's first renders are slow while the program starts beside it: a spare then would only
// take the cores from both.
void TestPdfEngineHelper::aYoungHelperGetsNoSpare()
{
    PdfEngine::Options options;
    options.standbyHelperMinimumAgeMs = 60000;
    const auto engine = engineWithFaults("slow@1:1000", options);
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    QFuture<QImage> slow = engine->render(opening.result().document, 1, kSmall, {}, makeCancelFlag());
    AWAIT(slow);
    QVERIFY(!slow.result().isNull());
    QCOMPARE(engine->activity().standbyHelperStarts, 0);
    QCOMPARE(engine->activity().helperStarts, 1);
}

void TestPdfEngineHelper::aPageThatEndsTheHelperTwiceIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("crash") << QByteArray("crash@1");
    QTest::newRow("abort") << QByteArray("abort@1");
}

// A page whose render ends the helper is asked once more in a new helper; a second end gives it
// up for that document (it stays white) without another helper. The other pages carry on.
void TestPdfEngineHelper::aPageThatEndsTheHelperTwiceIsGivenUp()
{
    QFETCH(QByteArray, fault);
    const auto engine = engineWithFaults(fault);
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QFuture<QImage> before = engine->render(document, 0, kSmall, {}, makeCancelFlag());
    AWAIT(before);
    QVERIFY(!before.result().isNull());
    const int startsBefore = engine->activity().helperStarts;

    QFuture<QImage> failing = engine->render(document, 1, kSmall, {}, makeCancelFlag());
    QFuture<QImage> after = engine->render(document, 2, kSmall, {}, makeCancelFlag());
    AWAIT(after);
    QVERIFY(failing.isFinished());
    QVERIFY(failing.result().isNull());
    QVERIFY(!after.result().isNull());
    QCOMPARE(engine->activity().helperStarts, startsBefore + 2);

    QFuture<QImage> again = engine->render(document, 1, QSize(30, 42), {}, makeCancelFlag());
    AWAIT(again);
    QVERIFY(again.result().isNull());
    QFuture<QImage> text = engine->render(document, 3, kSmall, {}, makeCancelFlag());
    AWAIT(text);
    QVERIFY(!text.result().isNull());
    QCOMPARE(engine->activity().helperStarts, startsBefore + 2);
}

// Killed from outside (by the user, the system's memory killer), the helper is replaced: the
// document the view shows keeps its handle, and its pages, text and sizes still come.
void TestPdfEngineHelper::aKilledHelperIsReplacedAndItsDocumentsOpenedAgain()
{
    PdfEngine engine;
    QFuture<PdfOpenResult> opening = engine.open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    const pid_t first = engine.activity().helper;
    QVERIFY(first > 0);
    QCOMPARE(::kill(first, SIGKILL), 0);
    QTRY_VERIFY(engine.activity().helper != first);

    QFuture<QImage> image = engine.render(document, 3, kSmall, {}, makeCancelFlag());
    QFuture<QList<PdfPageInfo>> infos = engine.readPageInfos(document, 2, 250);
    QFuture<PdfPageText> text = engine.readText(document, 1);
    AWAIT(text);
    QVERIFY(!image.result().isNull());
    QCOMPARE(infos.result().size(), 2);
    QVERIFY(infos.result().first().known);
    QVERIFY(text.result().text.contains(PdfFixtures::pageLabel(1)));
    QVERIFY(processIsGone(first));
    QCOMPARE(engine.activity().openDocuments, 1);
}

// The PDF module keeps a little of every document it loads, so after its share of opens the
// helper gives way to a fresh one, and the documents still open carry on there.
void TestPdfEngineHelper::aHelperThatOpenedItsShareIsRenewedAtTheNextOpen()
{
    PdfEngine::Options options;
    options.opensBeforeRenewal = 2;
    PdfEngine engine(options);
    const QString second = _fixtures.uniform(QStringLiteral("second.pdf"), 2);
    const QString third = _fixtures.uniform(QStringLiteral("third.pdf"), 3);

    QFuture<PdfOpenResult> first = engine.open(_pages);
    AWAIT(first);
    const PdfDocumentRef kept = first.result().document;
    QVERIFY(kept);
    const int starts = engine.activity().helperStarts;
    const pid_t firstHelper = engine.activity().helper;
    QFuture<PdfOpenResult> again = engine.open(_pages);  // shared: no open in the helper
    QFuture<PdfOpenResult> opening = engine.open(second);
    AWAIT(opening);
    QVERIFY(again.result().document && opening.result().document);
    QCOMPARE(engine.activity().helperStarts, starts);
    QCOMPARE(engine.activity().helper, firstHelper);

    QFuture<PdfOpenResult> third3 = engine.open(third);
    AWAIT(third3);
    QCOMPARE(third3.result().pageCount, 3);
    QCOMPARE(engine.activity().helperStarts, starts + 1);
    QVERIFY(engine.activity().helper != firstHelper);
    QTRY_VERIFY(processIsGone(firstHelper));

    // The first document, opened in the helper that went, is drawn by the new one.
    QFuture<QImage> image = engine.render(kept, 3, kSmall, {}, makeCancelFlag());
    AWAIT(image);
    QVERIFY(!image.result().isNull());
}

// The request the killed helper was serving goes to the one that replaces it; the answer comes
// once, from the new helper, with the image asked for.
void TestPdfEngineHelper::aRenderUnderWayWhenTheHelperIsKilledIsAnsweredOnce()
{
    const auto engine = engineWithFaults("slow@1:300");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    const pid_t first = engine->activity().helper;
    QFuture<QImage> image = engine->render(document, 1, kSmall, {}, makeCancelFlag());
    QTRY_VERIFY(engine->activity().rendersSent > 0);
    QCOMPARE(::kill(first, SIGKILL), 0);
    AWAIT(image);
    QCOMPARE(image.resultCount(), 1);
    QCOMPARE(image.result().size(), kSmall);
    QVERIFY(engine->activity().helper != first);
    QVERIFY(processIsGone(first));
}

void TestPdfEngineHelper::anOpenThatEndsTheHelperTwiceFails()
{
    const auto engine = engineWithFaults("crash-open");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    QVERIFY(!opening.result().document);
    QVERIFY(opening.result().failure);
    QCOMPARE(opening.result().failure->kind, PdfOpenFailure::Kind::EngineStopped);
    QCOMPARE(engine->activity().openDocuments, 0);
}

// A file the PDF module loops on for good: its open fails at the deadline, with words of its own,
// and the file opened after it is served by a new helper.
void TestPdfEngineHelper::aFileThatHoldsTheEngineFailsAtItsDeadline()
{
    PdfEngine::Options options;
    options.requestDeadlineMs = 500;
    PdfEngine engine(options);
    const QString looping = _fixtures.selfListingPageTree(QStringLiteral("looping.pdf"));
    QFuture<PdfOpenResult> holding = engine.open(looping);
    QFuture<PdfOpenResult> next = engine.open(_pages);
    AWAIT(holding);
    QVERIFY(!holding.result().document);
    QVERIFY(holding.result().failure);
    QCOMPARE(holding.result().failure->kind, PdfOpenFailure::Kind::EngineTimedOut);
    AWAIT(next);
    QVERIFY(next.result().document);
    QCOMPARE(next.result().pageCount, 4);
    QCOMPARE(engine.activity().openDocuments, 1);
}

void TestPdfEngineHelper::aHungHelperIsReplaced_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("stopTheHelper");
    QTest::addColumn<bool>("pageOneDrawn");
    // Stopped from outside (a debugger, a frozen container): the page is drawn by the next helper.
    QTest::newRow("stopped") << QByteArray() << true << true;
    // Asleep for good inside the render, as in a deadlock: the page that hangs every helper is
    // given up after two, and the next page is drawn.
    QTest::newRow("asleep on the page") << QByteArray("hang@1") << false << false;
}

// A helper that neither runs nor uses processor time while a request waits on it is replaced,
// and the request asked again, while a helper busy on a slow page is left alone (see
// aWantedSlowRenderRunsToItsEnd).
void TestPdfEngineHelper::aHungHelperIsReplaced()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, stopTheHelper);
    QFETCH(bool, pageOneDrawn);
    const auto engine = engineWithFaults(fault);
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    const pid_t first = engine->activity().helper;
    if (stopTheHelper)
        QCOMPARE(::kill(first, SIGSTOP), 0);
    QFuture<QImage> hung = engine->render(document, 1, kSmall, {}, makeCancelFlag());
    QFuture<QImage> next = engine->render(document, 2, kSmall, {}, makeCancelFlag());
    AWAIT(next);
    QCOMPARE(next.result().size(), kSmall);
    QVERIFY(hung.isFinished());
    QCOMPARE(hung.result().isNull(), !pageOneDrawn);
    QVERIFY(engine->activity().helper != first);
    QTRY_VERIFY(processIsGone(first));
}

// A helper that ends as it starts, three times in a row (a broken install: a library missing):
// the engine counts as unavailable and answers at once, with the reason, instead of starting
// helpers for ever; the next request tries again, and once a helper starts, files open.
void TestPdfEngineHelper::noHelperToBeHadFailsEveryRequestUntilOneStarts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString working = folder.filePath(QStringLiteral("works"));
    const QString script = writeHelperThatNeeds(working, folder.filePath(QStringLiteral("helper.sh")));
    QVERIFY(!script.isEmpty());
    PdfEngine::Options options;
    options.helperProgram = script;
    PdfEngine engine(options);

    QFuture<PdfOpenResult> failing = engine.open(_pages);
    AWAIT(failing);
    QVERIFY(!failing.result().document);
    QVERIFY(failing.result().failure);
    QCOMPARE(failing.result().failure->kind, PdfOpenFailure::Kind::EngineUnavailable);
    QVERIFY2(failing.result().failure->detail.contains(QLatin1String("3 times")),
             qPrintable(failing.result().failure->detail));

    QVERIFY(QFile(working).open(QIODevice::WriteOnly));
    QFuture<PdfOpenResult> opening = engine.open(_pages);
    AWAIT(opening);
    QVERIFY(opening.result().document);
    QCOMPARE(opening.result().pageCount, 4);
}

// The helper program breaks while a document is shown (an update half installed, say): no
// helper can be had for a while, and the files opened meanwhile fail. The pages asked for
// meanwhile do not fail: they are drawn once a helper starts again, or the view would show them
// white until the document is opened anew.
void TestPdfEngineHelper::pagesAskedWhileNoHelperCanBeHadAreDrawnOnceOneStarts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString working = folder.filePath(QStringLiteral("works"));
    const QString script = writeHelperThatNeeds(working, folder.filePath(QStringLiteral("helper.sh")));
    QVERIFY(!script.isEmpty());
    QVERIFY(QFile(working).open(QIODevice::WriteOnly));
    PdfEngine::Options options;
    options.helperProgram = script;
    PdfEngine engine(options);
    QFuture<PdfOpenResult> opening = engine.open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);

    QVERIFY(QFile::remove(working));
    const pid_t helper = engine.activity().helper;
    QVERIFY(helper > 0);
    QCOMPARE(::kill(helper, SIGKILL), 0);
    QFuture<QImage> page = engine.render(document, 1, kSmall, {}, makeCancelFlag());
    QFuture<PdfOpenResult> failing = engine.open(_fixtures.uniform(QStringLiteral("other.pdf"), 2));
    AWAIT(failing);
    QVERIFY(failing.result().failure);
    QCOMPARE(failing.result().failure->kind, PdfOpenFailure::Kind::EngineUnavailable);
    QVERIFY2(!page.isFinished(), "a page asked for while no helper could be had was answered without an image");

    QVERIFY(QFile(working).open(QIODevice::WriteOnly));
    QFuture<QImage> next = engine.render(document, 2, kSmall, {}, makeCancelFlag());
    AWAIT(next);
    AWAIT(page);
    QVERIFY(!page.result().isNull());
    QVERIFY(!next.result().isNull());
}

// Page sizes and a page's text asked for and then no longer wanted (the document closed, or
// another one shown) while the helper is busy never reach the helper: nothing waits behind them.
void TestPdfEngineHelper::readsNobodyWantsAnyMoreAreNotSent()
{
    const auto engine = engineWithFaults("slow@0:1000");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    const PdfEngineActivity before = engine->activity();
    QFuture<QImage> slow = engine->render(document, 0, kSmall, {}, makeCancelFlag());
    QTRY_VERIFY(engine->activity().rendersSent > before.rendersSent);
    QFuture<QList<PdfPageInfo>> sizes = engine->readPageInfos(document, 1);
    QFuture<PdfPageText> text = engine->readText(document, 2);
    sizes.cancel();
    text.cancel();
    QFuture<PdfPageText> wanted = engine->readText(document, 3);
    AWAIT(slow);
    AWAIT(wanted);
    QVERIFY(!slow.result().isNull());
    QCOMPARE(engine->activity().pageInfoBatchesSent, before.pageInfoBatchesSent);
    QCOMPARE(engine->activity().textReadsSent, before.textReadsSent + 1);
}

// The shown file is replaced by a rename while one of its pages takes a minute to draw: the new
// version opens without waiting for that page, which is asked again after it, still wanted.
void TestPdfEngineHelper::aFileReplacedWhileAPageDrawsLongOpensFirst()
{
    const auto engine = engineWithFaults("slow@1:60000");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString shown = folder.filePath(QStringLiteral("shown.pdf"));
    QVERIFY(QFile::copy(_pages, shown));
    QFuture<PdfOpenResult> opening = engine->open(shown);
    AWAIT(opening);
    const PdfDocumentRef before = opening.result().document;
    QVERIFY(before);
    QFuture<QImage> slow = engine->render(before, 1, kSmall, {}, makeCancelFlag());
    QTRY_VERIFY(engine->activity().rendersSent > 0);

    const QString next = folder.filePath(QStringLiteral("next.pdf"));
    QVERIFY(QFile::copy(_fixtures.uniform(QStringLiteral("two.pdf"), 2), next));
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(shown).constData()) == 0);
    QFuture<PdfOpenResult> reopening = engine->open(shown);
    QVERIFY2(finishes(reopening, 20000), "the new version waited for the slow page");
    QVERIFY(reopening.result().document);
    QCOMPARE(reopening.result().pageCount, 2);
    QVERIFY2(!slow.isFinished(), "the slow page, still wanted, was given up");
    QTRY_VERIFY(engine->activity().rendersSent >= 2);  // asked again of the next helper
}

void TestPdfEngineHelper::aMissingHelperProgramIsSaid()
{
    PdfEngine::Options options;
    options.helperProgram = QStringLiteral("/nonexistent/orvalis-pdf-helper");
    PdfEngine engine(options);
    QFuture<PdfOpenResult> failing = engine.open(_pages);
    AWAIT(failing);
    QVERIFY(failing.result().failure);
    QCOMPARE(failing.result().failure->kind, PdfOpenFailure::Kind::EngineUnavailable);
    QVERIFY2(failing.result().failure->detail.contains(QLatin1String("/nonexistent/orvalis-pdf-helper")),
             qPrintable(failing.result().failure->detail));
}

void TestPdfEngineHelper::anOpenNobodyWaitsForIsStopped_data()
{
    QTest::addColumn<bool>("anotherFileWaits");
    QTest::newRow("another file opened after it") << true;
    QTest::newRow("closed, nothing else asked for") << false;
}

// The user opens another file, or closes this one, while the module loops on a file: that open is
// stopped at once, long before its deadline, and the next file opens.
void TestPdfEngineHelper::anOpenNobodyWaitsForIsStopped()
{
    QFETCH(bool, anotherFileWaits);
    PdfEngine::Options options;
    options.requestDeadlineMs = 3600 * 1000;
    PdfEngine engine(options);
    const QString looping = _fixtures.selfListingPageTree(QStringLiteral("looping.pdf"));
    QFuture<PdfOpenResult> holding = engine.open(looping);
    QTRY_VERIFY(engine.activity().helper != 0);
    const pid_t holder = engine.activity().helper;
    QFuture<PdfOpenResult> next;
    if (anotherFileWaits)
        next = engine.open(_pages);
    holding.cancel();
    // The helper looping on the file ends; without the stop it would loop for an hour.
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(holder), 30000);
    if (!anotherFileWaits)
        next = engine.open(_pages);
    AWAIT(next);
    QVERIFY(next.result().document);
    QCOMPARE(next.result().pageCount, 4);
}

// The helper the program starts has given up what it could gain and runs under its filter
// (what the filter refuses is tested with the filter itself).
void TestPdfEngineHelper::theHelperIsLockedDown()
{
#ifndef __linux__
    QSKIP("the helper locks itself down on Linux only");
#else
    PdfEngine engine;
    QFuture<PdfOpenResult> opening = engine.open(_pages);
    AWAIT(opening);
    QFile status(QStringLiteral("/proc/%1/status").arg(engine.activity().helper));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray lines = status.readAll();
    QVERIFY2(lines.contains("\nNoNewPrivs:\t1\n"), lines.constData());
    QVERIFY2(lines.contains("\nSeccomp:\t2\n"), lines.constData());
#endif
}

void TestPdfEngineHelper::theHelperRunsWithinItsLimits_data()
{
    QTest::addColumn<bool>("forked");
    QTest::newRow("started as a program") << false;
    QTest::newRow("forked from the program") << true;
}

// The system ends the helper before the program when memory runs out, and the helper cannot
// take more than its share: /proc says what the kernel applies.
void TestPdfEngineHelper::theHelperRunsWithinItsLimits()
{
#ifndef __linux__
    QSKIP("the helper's limits are set on Linux only");
#else
    QFETCH(bool, forked);
    QString error;
    std::optional<PdfHelperProcess> helper =
        forked ? PdfHelperProcess::fork([](int socket) {
            char byte;
            while (::read(socket, &byte, 1) > 0) {}
            return 0;
        })
               : PdfHelperProcess::start(PdfHelperProcess::executablePath(), {}, error);
    QVERIFY2(helper, qPrintable(error));
    const PdfHelperLimits limits = PdfHelperLimits::forThisMachine();
    QFile score(QStringLiteral("/proc/%1/oom_score_adj").arg(helper->processId()));
    QVERIFY(score.open(QIODevice::ReadOnly));
    QCOMPARE(score.readAll().trimmed().toInt(), PdfHelperLimits::kOomScoreAdjustment);
    if (limits.dataBytes == 0)
        QSKIP("no data limit in builds with the address sanitizer");
    QFile status(QStringLiteral("/proc/%1/limits").arg(helper->processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = status.readAll().split('\n');
    const auto data = std::find_if(lines.cbegin(), lines.cend(),
                                   [](const QByteArray& line) { return line.startsWith("Max data size"); });
    QVERIFY(data != lines.cend());
    const QList<QByteArray> fields = data->simplified().split(' ');
    QCOMPARE(fields.value(3).toLongLong(), limits.dataBytes);  // "Max data size <soft> <hard> bytes"
    QCOMPARE(fields.value(4).toLongLong(), limits.dataBytes);
#endif
}

// Once it has nothing to do, a helper holding more memory of its own than it may is replaced,
// and its document is opened again in the new one when next drawn.
void TestPdfEngineHelper::aHelperThatHoldsMuchMemoryWhenIdleIsRenewed()
{
#ifndef __linux__
    QSKIP("the helper's memory is read on Linux only");
#else
    PdfEngine::Options options;
    options.renewIdleHelperAboveBytes = 1;  // any helper holds more than this
    PdfEngine engine(options);
    engine.start();
    QTRY_VERIFY(engine.activity().helper != 0);
    const pid_t opened = engine.activity().helper;
    QFuture<PdfOpenResult> opening = engine.open(_pages);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    // Idle after the open: renewed, and the new helper started at once.
    QTRY_COMPARE(engine.activity().helperStarts, 2);
    QTRY_VERIFY(processIsGone(opened));
    QTRY_VERIFY(engine.activity().helper != 0 && engine.activity().helper != opened);
    const pid_t renewed = engine.activity().helper;
    QFuture<QImage> image = engine.render(document, 1, kSmall, {}, makeCancelFlag());
    AWAIT(image);
    QCOMPARE(image.result().size(), kSmall);
    QTRY_COMPARE(engine.activity().helperStarts, 3);
    QTRY_VERIFY(processIsGone(renewed));
#endif
}

// A program that is killed cannot end its helper: the helper sees the program's end of the socket
// close and ends itself, also while a render would keep it busy forever.
void TestPdfEngineHelper::theHelperEndsWithTheProgram()
{
    using namespace pdf_helper_protocol;
    QString error;
    std::optional<PdfHelperProcess> helper =
        PdfHelperProcess::start(PdfHelperProcess::executablePath(), {"ORVALIS_PDF_HELPER_FAULTS=hang@1"}, error);
    QVERIFY2(helper, qPrintable(error));
    PdfHelperChannel channel(helper->takeSocket());
    const UniqueFd file(::open(QFile::encodeName(_pages).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(file.isValid());
    const std::optional<PdfFileStamp> stamp = PdfFileStamp::of(file.get());
    QVERIFY(stamp);
    const Open open{1, 1, stamp->size, stamp->modifiedNs, _pages};
    QVERIFY(channel.send(encodeRequest(open), {file.get()}));
    std::optional<PdfHelperFrame> opened;
    QVERIFY(QTest::qWaitFor([&] {
        channel.readAvailable();
        opened = channel.takeFrame();
        return opened.has_value();
    }));
    const std::optional<Answer> answer = decodeAnswer(opened->message);
    QVERIFY(answer && isAnswerTo(*answer, open) && !std::get<OpenAnswer>(*answer).failure);

    QVERIFY(channel.send(encodeRequest(Render{2, 1, 1, kSmall, QRect()})));
    const pid_t pid = helper->processId();
    channel.close();
    // The helper is this process's child: collected here once it has ended.
    int status = 0;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
    QVERIFY(WIFEXITED(status));
}

// Quitting while a page takes a minute: the helper is gone when shutDown returns, and the
// render's future ends without an image.
void TestPdfEngineHelper::shuttingDownDoesNotWaitForARender()
{
    const auto engine = engineWithFaults("slow@1:60000");
    QFuture<PdfOpenResult> opening = engine->open(_pages);
    AWAIT(opening);
    QFuture<QImage> slow = engine->render(opening.result().document, 1, kSmall, {}, makeCancelFlag());
    QTRY_VERIFY(engine->activity().rendersSent > 0);
    const pid_t helper = engine->activity().helper;
    QVERIFY(helper > 0);
    engine->shutDown();
    QVERIFY(processIsGone(helper));
    QVERIFY(slow.isFinished());
    QCOMPARE(slow.resultCount(), 0);
}

// Quitting right after asking for more of a document whose last reference those requests hold:
// what they held is let go as the engine stops (the release it makes reaches an engine that
// stops), whether the engine's thread took the requests yet or not.
void TestPdfEngineHelper::shuttingDownWhileRequestsHoldTheLastReference()
{
    for (int round = 0; round < 20; ++round) {
        PdfEngine engine;
        QFuture<PdfOpenResult> opening = engine.open(_pages);
        AWAIT(opening);
        PdfDocumentRef document = opening.result().document;
        QVERIFY(document);
        opening = QFuture<PdfOpenResult>();
        QFuture<QList<PdfPageInfo>> sizes = engine.readPageInfos(document, 1);
        QFuture<PdfPageText> text = engine.readText(document, 2);
        document.reset();
        engine.shutDown();
        QVERIFY(sizes.isFinished());
        QVERIFY(text.isFinished());
    }
}

QTEST_MAIN(TestPdfEngineHelper)
#include "tst_pdf_engine_helper.moc"
