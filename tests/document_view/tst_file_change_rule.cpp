#include "document_view/file_change_rule.h"

#include <QTest>

// Looks at a file one after another, each written "<version>@<ms>:<verdict>": the version is a
// letter of versions() or "-" for a missing file, the verdict U (unchanged), S (settling) or
// D (settled: show the file as it is now).
class TestFileChangeRule : public QObject {
    Q_OBJECT

private slots:
    void decidesWhenAChangeHasSettled_data();
    void decidesWhenAChangeHasSettled();
    void settlesThreeHundredMillisecondsAfterTheLastVersionWasFirstSeen();
};

namespace {

// A: the file shown. B: rewritten in place (another size). C: B written on (another time).
// R: another file renamed over A, with A's size and time.
std::optional<FileVersion> versionNamed(QChar letter)
{
    const FileVersion shown{1, 10, 1000, 5'000'000'000};
    FileVersion version = shown;
    switch (letter.unicode()) {
    case 'A': return shown;
    case 'B': version.size = 1200; return version;
    case 'C': version.size = 1200; version.modifiedNs += 7'000'000; return version;
    case 'R': version.inode = 11; return version;
    default: return std::nullopt;
    }
}

FileChangeRule::Verdict verdictNamed(QChar letter)
{
    return letter == 'D' ? FileChangeRule::Verdict::Settled
           : letter == 'S' ? FileChangeRule::Verdict::Settling
                           : FileChangeRule::Verdict::Unchanged;
}

}  // namespace

void TestFileChangeRule::decidesWhenAChangeHasSettled_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("looks");

    QTest::newRow("unchanged") << "A" << "A@0:U A@5000:U";
    QTest::newRow("rewritten in place, then left alone")
        << "A" << "B@0:S B@299:S B@300:D B@301:U B@9000:U";
    QTest::newRow("renamed over with the same size and time") << "A" << "R@0:S R@300:D R@1000:U";
    QTest::newRow("still being written: the wait starts over")
        << "A" << "B@0:S C@200:S C@499:S C@500:D";
    QTest::newRow("written to again after it settled") << "A" << "B@0:S B@300:D C@400:S C@700:D";
    QTest::newRow("deleted: stays shown") << "A" << "-@0:U -@5000:U";
    QTest::newRow("deleted, then written anew") << "A" << "-@0:U B@100:S B@400:D";
    QTest::newRow("deleted while settling: the wait starts over")
        << "A" << "B@0:S -@200:U B@300:S B@599:S B@600:D";
    QTest::newRow("back to the version shown before it settled") << "A" << "B@0:S A@100:U A@1000:U";
    QTest::newRow("missing when opened, then there") << "-" << "-@0:U A@50:S A@350:D A@400:U";
}

void TestFileChangeRule::decidesWhenAChangeHasSettled()
{
    QFETCH(QString, shown);
    QFETCH(QString, looks);
    FileChangeRule rule(versionNamed(shown.at(0)));
    for (const QString& look : looks.split(QLatin1Char(' '))) {
        const qint64 atMs = look.mid(2, look.indexOf(QLatin1Char(':')) - 2).toLongLong();
        const FileChangeRule::Verdict verdict = rule.look(versionNamed(look.at(0)), atMs);
        QVERIFY2(verdict == verdictNamed(look.back()), qPrintable(QStringLiteral("at %1").arg(look)));
        QCOMPARE(rule.isSettling(), verdict == FileChangeRule::Verdict::Settling);
    }
}

void TestFileChangeRule::settlesThreeHundredMillisecondsAfterTheLastVersionWasFirstSeen()
{
    FileChangeRule rule(versionNamed('A'));
    rule.look(versionNamed('B'), 1000);
    QCOMPARE(rule.settleDueMs(), 1300);
    rule.look(versionNamed('B'), 1200);
    QCOMPARE(rule.settleDueMs(), 1300);
    rule.look(versionNamed('C'), 1250);
    QCOMPARE(rule.settleDueMs(), 1550);
    QCOMPARE(rule.look(versionNamed('C'), 1550), FileChangeRule::Verdict::Settled);
    QCOMPARE(rule.shown(), versionNamed('C'));
}

QTEST_APPLESS_MAIN(TestFileChangeRule)
#include "tst_file_change_rule.moc"
