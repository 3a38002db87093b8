/*
 * Pins the bounds on a helper's data memory and checks the memory reading against the test's own
 * process. The limit is worked out from a number passed in, so machines of any size can be tried,
 * while the reading is done on the real system and so runs on Linux only.
 */
#include "engine/client/pdf_helper_limits.h"

#include <QTest>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<qint64>)

// The memory a helper may take, by the machine's memory, and how its own memory is read.
class TestPdfHelperLimits : public QObject {
    Q_OBJECT

private slots:
    void dataLimitFollowsTheMachine_data();
    void dataLimitFollowsTheMachine();
    void privateMemoryOfThisProcessIsRead();
};

void TestPdfHelperLimits::dataLimitFollowsTheMachine_data()
{
    constexpr qint64 GiB = qint64(1) << 30;
    QTest::addColumn<std::optional<qint64>>("machine");
    QTest::addColumn<qint64>("dataBytes");
    // Memory unknown and memory given as 0 both yield 0, not the 1 GiB minimum.
    QTest::newRow("unknown") << std::optional<qint64>() << qint64(0);
    QTest::newRow("nothing said") << std::optional<qint64>(0) << qint64(0);
    // A quarter of 2 GiB would be 512 MiB, which is raised to 1 GiB; a quarter of 24 GiB would be
    // 6, which is cut to 4.
    QTest::newRow("2 GiB: at least 1") << std::optional<qint64>(2 * GiB) << GiB;
    QTest::newRow("8 GiB: a quarter") << std::optional<qint64>(8 * GiB) << 2 * GiB;
    QTest::newRow("24 GiB: at most 4") << std::optional<qint64>(24 * GiB) << 4 * GiB;
    QTest::newRow("1 TiB: at most 4") << std::optional<qint64>(1024 * GiB) << 4 * GiB;
}

void TestPdfHelperLimits::dataLimitFollowsTheMachine()
{
    QFETCH(std::optional<qint64>, machine);
    QFETCH(qint64, dataBytes);
    const PdfHelperLimits limits = PdfHelperLimits::forMachine(machine);
    QCOMPARE(limits.dataBytes, dataBytes);
    QCOMPARE(limits.oomScoreAdjustment, PdfHelperLimits::kOomScoreAdjustment);
}

void TestPdfHelperLimits::privateMemoryOfThisProcessIsRead()
{
#ifndef __linux__
    QSKIP("a process's memory is read on Linux only");
#else
    const std::optional<qint64> before = privateResidentBytes(::getpid());
    QVERIFY(before && *before > 0);
    // 64 MiB written to is memory of this process's own.
    QByteArray held(64 << 20, 'x');
    const std::optional<qint64> after = privateResidentBytes(::getpid());
    QVERIFY(after);
    // Filling the array touched its pages, so they are resident. The 4 MiB of slack allow for
    // other memory the process gives back between the readings.
    QVERIFY2(*after - *before >= (60 << 20), qPrintable(QString::number(*after - *before)));
    QVERIFY(!privateResidentBytes(0));
#endif
}

QTEST_GUILESS_MAIN(TestPdfHelperLimits)
#include "tst_pdf_helper_limits.moc"
