/*
 * Tests the two halves of telling a hung helper from a busy one. A line of process state is parsed
 * into whether the process runs and how much processor time it has used, and a watch fed with such
 * readings decides when the process has been still for too long. The parser and the watch are
 * tested on made-up text and times, so no test has to wait; one test reads the live process to tie
 * the parser to the real system.
 */
#include "engine/client/pdf_helper_progress.h"

#include <QTest>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<PdfHelperActivity>)

// When a helper counts as hung, and how its activity is read from the system.
class TestPdfHelperProgress : public QObject {
    Q_OBJECT

private slots:
    void statReadsAsActivity_data();
    void statReadsAsActivity();
    void thisProcessReadsAsRunning();
    void hungOnlyAfterAStillSpell_data();
    void hungOnlyAfterAStillSpell();
};

void TestPdfHelperProgress::statReadsAsActivity_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<std::optional<PdfHelperActivity>>("activity");
    // The text after the state letter, laid out as in /proc/<pid>/stat: ten fields come before
    // utime. The ticks expected are the sum of both times, 120 + 30 = 150.
    const QByteArray tail = " 1 2 3 4 5 6 7 8 9 10 120 30 0 0 20 0 1 0 100 200 300";  // utime 120, stime 30
    QTest::newRow("running") << QByteArray("42 (orvalis-pdf-h) R") + tail
                             << std::optional(PdfHelperActivity{true, 150});
    // Of the states tried, R alone counts as running; S, T and D do not, though the ticks are
    // still read.
    QTest::newRow("asleep") << QByteArray("42 (orvalis-pdf-h) S") + tail
                            << std::optional(PdfHelperActivity{false, 150});
    QTest::newRow("stopped") << QByteArray("42 (orvalis-pdf-h) T") + tail
                             << std::optional(PdfHelperActivity{false, 150});
    // The name may itself hold parentheses and spaces, so the state is what follows the last
    // closing one. Splitting at the first would take part of the name for the state.
    QTest::newRow("a name with spaces and parentheses")
        << QByteArray("42 (a (b) c) D") + tail << std::optional(PdfHelperActivity{false, 150});
    // A line that ends before the times gives no activity at all, not one with 0 ticks, which the
    // watch could take for stillness.
    QTest::newRow("cut short") << QByteArray("42 (x) R 1 2 3") << std::optional<PdfHelperActivity>();
    QTest::newRow("no name") << QByteArray("42 x R") + tail << std::optional<PdfHelperActivity>();
    // The b stands where utime belongs.
    QTest::newRow("times not numbers") << QByteArray("42 (x) R 1 2 3 4 5 6 7 8 9 a b 0")
                                       << std::optional<PdfHelperActivity>();
    QTest::newRow("empty") << QByteArray() << std::optional<PdfHelperActivity>();
}

void TestPdfHelperProgress::statReadsAsActivity()
{
    QFETCH(QByteArray, stat);
    QFETCH(std::optional<PdfHelperActivity>, activity);
    QCOMPARE(parseProcessStat(stat), activity);
}

void TestPdfHelperProgress::thisProcessReadsAsRunning()
{
#ifndef __linux__
    QSKIP("the system says how processes run through /proc on Linux only");
#else
    const std::optional<PdfHelperActivity> activity = readHelperActivity(::getpid());
    QVERIFY(activity);
    QVERIFY(activity->running);  // reading its own state, it runs
    // 0 is not the id of a process that can be looked up, so the reading is empty.
    QVERIFY(!readHelperActivity(0));
#endif
}

// The four lists go by index, one entry a look, and must be equally long because the loop counts
// by times alone.
void TestPdfHelperProgress::hungOnlyAfterAStillSpell_data()
{
    QTest::addColumn<QList<int>>("times");     // when the helper is looked at
    QTest::addColumn<QList<int>>("cpuTicks");  // processor time then; -1: cannot be read
    QTest::addColumn<QList<bool>>("running");  // running then
    QTest::addColumn<QList<bool>>("hung");     // the verdict of each look
    // The spell is full at exactly 1000 ms; at 999 the helper is still given time.
    QTest::newRow("still from the start")
        << QList<int>{0, 500, 999, 1000} << QList<int>{5, 5, 5, 5} << QList<bool>{false, false, false, false}
        << QList<bool>{false, false, false, true};
    // Each look finds another tick, so the spell starts over each time and never gets past 600 ms.
    QTest::newRow("working") << QList<int>{0, 600, 1200, 1800} << QList<int>{5, 6, 7, 8}
                             << QList<bool>{false, false, false, false} << QList<bool>{false, false, false, false};
    // The ticks stand at 5 for 1800 ms, but a process in the running state counts as active
    // whatever they say.
    QTest::newRow("running without a tick yet")
        << QList<int>{0, 600, 1200, 1800} << QList<int>{5, 5, 5, 5} << QList<bool>{true, true, true, true}
        << QList<bool>{false, false, false, false};
    // The last new tick is seen at 400, so 1300 is 900 ms into the spell and 1400 completes it.
    QTest::newRow("still after working") << QList<int>{0, 400, 1300, 1400} << QList<int>{5, 9, 9, 9}
                                         << QList<bool>{false, false, false, false}
                                         << QList<bool>{false, false, false, true};
    QTest::newRow("unreadable never hung")
        << QList<int>{0, 1000, 2000, 3000} << QList<int>{-1, -1, -1, -1} << QList<bool>{false, false, false, false}
        << QList<bool>{false, false, false, false};
    // The failed look at 0 does not start the spell; the first reading, at 1000, does. So 1500 is
    // half of it and 2000 the end.
    QTest::newRow("unreadable, then still")
        << QList<int>{0, 1000, 1500, 2000} << QList<int>{-1, 5, 5, 5} << QList<bool>{false, false, false, false}
        << QList<bool>{false, false, false, true};
}

// Time passed in: the watch starts at 0 with the default spell of a second.
void TestPdfHelperProgress::hungOnlyAfterAStillSpell()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, cpuTicks);
    QFETCH(QList<bool>, running);
    QFETCH(QList<bool>, hung);
    // One watch serves all looks of a row, as each verdict depends on the looks before it; times
    // must therefore ascend.
    PdfHelperProgressWatch watch(0);
    for (qsizetype i = 0; i < times.size(); ++i) {
        const std::optional<PdfHelperActivity> activity =
            cpuTicks[i] < 0 ? std::nullopt : std::optional(PdfHelperActivity{running[i], cpuTicks[i]});
        QVERIFY2(watch.looksHung(activity, times[i]) == hung[i], qPrintable(QStringLiteral("look %1").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestPdfHelperProgress)
#include "tst_pdf_helper_progress.moc"
