// When the program steps in on the helper's work: what is stopped when, what is told to give
// way, when a spare helper is started, when helpers ending at start make the engine unavailable.
// Time is passed in.

#include "engine/client/helper_supervision.h"

#include <QTest>

using namespace helper_supervision;
using Kind = Served::Kind;

// Both enums are column types of the tables below, which QTest stores by metatype.
Q_DECLARE_METATYPE(helper_supervision::Served::Kind)
Q_DECLARE_METATYPE(helper_supervision::Intervention)

class TestHelperSupervision : public QObject {
    Q_OBJECT

private slots:
    void stepsInOnTheRequestServed_data();
    void stepsInOnTheRequestServed();
    void aSpareStandsByBesideALongRenderOfAnOlderHelper_data();
    void aSpareStandsByBesideALongRenderOfAnOlderHelper();
    void threeEndsAtStartInARowMakeTheEngineUnavailable();
    void aHelperIsRenewed_data();
    void aHelperIsRenewed();
};

// Rows in pairs one millisecond apart pin each limit as reached, not passed: 149 ms leaves a
// render alone and 150 ms stops it. The columns before runningMs say what is known of the request
// at that moment.
void TestHelperSupervision::stepsInOnTheRequestServed_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("documentOpen");
    QTest::addColumn<bool>("toldToGiveWay");
    QTest::addColumn<bool>("othersWait");
    QTest::addColumn<bool>("openWaits");
    QTest::addColumn<qint64>("runningMs");
    QTest::addColumn<Intervention>("expected");

    // The default rules: 150 ms for an unwanted render of an open document, 30 ms once it is
    // closed, 30 ms for an unwanted open, 15 s for every request but a render.
    QTest::newRow("a wanted render runs on for minutes")
        << Kind::Render << true << true << false << true << false << qint64(600000) << Intervention::None;
    QTest::newRow("an unwanted render within its grace")
        << Kind::Render << false << true << false << true << false << qint64(149) << Intervention::None;
    QTest::newRow("an unwanted render past its grace")
        << Kind::Render << false << true << false << true << false << qint64(150) << Intervention::StopUnwanted;
    // Being unwanted is not enough to stop a render: with no other request waiting, even a minute
    // brings no intervention.
    QTest::newRow("an unwanted render, nothing else waits")
        << Kind::Render << false << true << false << false << false << qint64(60000) << Intervention::None;
    // The document being closed is what shortens the grace from 150 ms to 30 ms; kind, wanted and
    // othersWait are as in the rows above.
    QTest::newRow("a render of a closed document, 29 ms")
        << Kind::Render << false << false << false << true << false << qint64(29) << Intervention::None;
    QTest::newRow("a render of a closed document, 30 ms")
        << Kind::Render << false << false << false << true << false << qint64(30) << Intervention::StopUnwanted;
    QTest::newRow("an open nobody waits for, 29 ms")
        << Kind::Open << false << true << false << false << false << qint64(29) << Intervention::None;
    // Unlike a render, with nothing else waiting: its file may hold the engine for good.
    QTest::newRow("an open nobody waits for, 30 ms")
        << Kind::Open << false << true << false << false << false << qint64(30) << Intervention::StopUnwanted;
    QTest::newRow("an open just before its deadline")
        << Kind::Open << true << true << false << false << false << qint64(14999) << Intervention::None;
    QTest::newRow("an open at its deadline")
        << Kind::Open << true << true << false << false << false << qint64(15000) << Intervention::StopPastDeadline;
    // The deadline holds for requests that are still wanted, and for each kind but a render, which
    // the first row lets run for ten minutes.
    QTest::newRow("a reopen at its deadline")
        << Kind::Reopen << true << true << false << false << false << qint64(15000) << Intervention::StopPastDeadline;
    QTest::newRow("a batch at its deadline")
        << Kind::Batch << true << true << false << false << false << qint64(15000) << Intervention::StopPastDeadline;
    QTest::newRow("the permission word at its deadline")
        << Kind::Other << true << true << false << false << false << qint64(15000) << Intervention::StopPastDeadline;
    // Giving way has no grace and does not depend on others waiting: it is due at 0 ms.
    QTest::newRow("an unwanted batch gives way at once")
        << Kind::Batch << false << true << false << false << false << qint64(0) << Intervention::GiveWay;
    // toldToGiveWay keeps the same batch from being told again on each later look.
    QTest::newRow("an unwanted batch told already")
        << Kind::Batch << false << true << true << false << false << qint64(10) << Intervention::None;
    // The shown file replaced while a page draws long: its new version opens first.
    QTest::newRow("a wanted render, its file waits to open anew, 149 ms")
        << Kind::Render << true << true << false << true << true << qint64(149) << Intervention::None;
    // The first row differs in openWaits alone, apart from its longer time, and runs on. So it is
    // the waiting open that ends a wanted render's turn, and the result is YieldToOpen, not
    // StopUnwanted.
    QTest::newRow("a wanted render, its file waits to open anew, 150 ms")
        << Kind::Render << true << true << false << true << true << qint64(150) << Intervention::YieldToOpen;
    // The unwanted render of a closed document is stopped at 30 ms already; the waiting open does
    // not stretch that to the 150 ms a wanted render gets.
    QTest::newRow("an unwanted render, its file waits to open anew")
        << Kind::Render << false << false << false << true << true << qint64(30) << Intervention::StopUnwanted;
    // An open that waits cuts short a render, not a wanted batch, even after 5 seconds.
    QTest::newRow("a batch, its file waits to open anew")
        << Kind::Batch << true << true << false << true << true << qint64(5000) << Intervention::None;
    // Having been told does not exempt a batch from the deadline: if it is still running at 15000
    // ms it is stopped like any other.
    QTest::newRow("an unwanted batch that does not give way")
        << Kind::Batch << false << true << true << false << false << qint64(15000) << Intervention::StopPastDeadline;
}

void TestHelperSupervision::stepsInOnTheRequestServed()
{
    QFETCH(Kind, kind);
    QFETCH(bool, wanted);
    QFETCH(bool, documentOpen);
    QFETCH(bool, toldToGiveWay);
    QFETCH(bool, othersWait);
    QFETCH(bool, openWaits);
    QFETCH(qint64, runningMs);
    QFETCH(Intervention, expected);
    // A start other than 0 tells elapsed time from clock time: a row of 149 ms is judged at
    // 123605, which would be past every limit if the start were not subtracted.
    constexpr qint64 kStartMs = 123456;
    Served served;
    served.kind = kind;
    served.startedMs = kStartMs;
    served.wanted = wanted;
    served.documentOpen = documentOpen;
    served.toldToGiveWay = toldToGiveWay;
    // The rows' times hold for the default Options; a changed default shows up here as failing
    // rows.
    QCOMPARE(interventionFor(served, Waiting{othersWait, openWaits}, kStartMs + runningMs, Options{}), expected);
}

// Three conditions have to hold together, and each row with false breaks one of them: the kind is
// a render, it has run for 100 ms, and the helper is old enough. An age of 999 ms is too young and
// 5000 ms is enough.
void TestHelperSupervision::aSpareStandsByBesideALongRenderOfAnOlderHelper_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("runningMs");
    QTest::addColumn<qint64>("helperAgeMs");
    QTest::addColumn<bool>("spare");
    QTest::newRow("a render of 100 ms") << Kind::Render << qint64(100) << qint64(5000) << true;
    QTest::newRow("a render of 99 ms") << Kind::Render << qint64(99) << qint64(5000) << false;
    // The render's time is far past its limit, so the helper's age alone decides this row.
    QTest::newRow("a young helper's render") << Kind::Render << qint64(5000) << qint64(999) << false;
    QTest::newRow("a long open") << Kind::Open << qint64(5000) << qint64(5000) << false;
    QTest::newRow("a long batch") << Kind::Batch << qint64(5000) << qint64(5000) << false;
}

void TestHelperSupervision::aSpareStandsByBesideALongRenderOfAnOlderHelper()
{
    QFETCH(Kind, kind);
    QFETCH(qint64, runningMs);
    QFETCH(qint64, helperAgeMs);
    QFETCH(bool, spare);
    constexpr qint64 kNowMs = 1000000;
    Served served;
    served.kind = kind;
    served.startedMs = kNowMs - runningMs;
    // wantsSpare takes the moment the helper started, not its age: an age of 5000 ms is passed as
    // 995000.
    QCOMPARE(wantsSpare(served, kNowMs, kNowMs - helperAgeMs, Options{}), spare);
}

void TestHelperSupervision::threeEndsAtStartInARowMakeTheEngineUnavailable()
{
    StartFailures failures;
    QVERIFY(!failures.noteEndedAtStart());
    QVERIFY(!failures.noteEndedAtStart());
    // A helper that answered counts them anew.
    failures.reset();
    // Without the reset this would be the third end in a row and already return true. That it does
    // not shows the two earlier ends were dropped.
    QVERIFY(!failures.noteEndedAtStart());
    QVERIFY(!failures.noteEndedAtStart());
    QVERIFY(failures.noteEndedAtStart());
    // The count is of the ends since the reset, 3 and not 5.
    QCOMPARE(failures.count(), 3);
}

// Two separate verdicts are tested on one table: the number of files opened decides renewal before
// the next open, and the memory held decides renewal when idle. No row makes both true, so neither
// can stand in for the other.
void TestHelperSupervision::aHelperIsRenewed_data()
{
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("opensBeforeRenewal");
    QTest::addColumn<qint64>("heldMiB");  // -1: the system does not say
    QTest::addColumn<bool>("renewedBeforeTheNextOpen");
    QTest::addColumn<bool>("renewedWhenIdle");
    QTest::newRow("a young helper") << 0 << 500 << qint64(40) << false << false;
    QTest::newRow("499 files opened") << 499 << 500 << qint64(40) << false << false;
    // The count of opens is due when it reaches the limit: 500 of 500 renews, 499 does not.
    QTest::newRow("500 files opened") << 500 << 500 << qint64(40) << true << false;
    // A limit of 0 means no renewal by opens, not renewal at the first one.
    QTest::newRow("renewal switched off") << 100000 << 0 << qint64(40) << false << false;
    // Unlike the opens, memory must exceed its limit: 512 MiB is still allowed and 513 MiB is too
    // much.
    QTest::newRow("512 MiB held") << 3 << 500 << qint64(512) << false << false;
    QTest::newRow("513 MiB held") << 3 << 500 << qint64(513) << false << true;
    // Memory that cannot be read is no reason to renew.
    QTest::newRow("its memory not known") << 3 << 500 << qint64(-1) << false << false;
}

void TestHelperSupervision::aHelperIsRenewed()
{
    QFETCH(int, opens);
    QFETCH(int, opensBeforeRenewal);
    QFETCH(qint64, heldMiB);
    QFETCH(bool, renewedBeforeTheNextOpen);
    QFETCH(bool, renewedWhenIdle);
    Options options;
    // Only the limit on opens is set from the row; the 512 MiB come from the default Options.
    options.opensBeforeRenewal = opensBeforeRenewal;
    QCOMPARE(isDueForRenewal(opens, options), renewedBeforeTheNextOpen);
    // The shift turns MiB into bytes, 513 into 537919488. The -1 has to become an empty optional
    // first, or it would go in as a negative amount.
    const std::optional<qint64> held = heldMiB < 0 ? std::nullopt : std::optional<qint64>(heldMiB << 20);
    QCOMPARE(isBloatedWhenIdle(held, options), renewedWhenIdle);
}

QTEST_GUILESS_MAIN(TestHelperSupervision)
#include "tst_helper_supervision.moc"
