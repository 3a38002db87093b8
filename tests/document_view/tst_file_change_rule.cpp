#include "document_view/file_change_rule.h"

#include <QTest>

// Looks at a file one after another, each written "<version>@<ms>:<verdict>": the version is a
// letter of versions() or "-" for a missing file, the verdict U (unchanged), S (settling),
// D (settled: show the file as it is now) or F (stayed unopenable: show the failure). A step "x"
// stands for the view's word that the version settled last did not open.
class TestFileChangeRule : public QObject {
    Q_OBJECT

private slots:
    void decidesWhenAChangeHasSettled_data();
    void decidesWhenAChangeHasSettled();
    void settlesThreeHundredMillisecondsAfterTheLastVersionWasFirstSeen();
};

namespace {

// A: the file shown. B: rewritten in place (another size). C: B written on (another time).
// R: another file renamed over A, with A's size and time. T: A rewritten in place with its size,
// its modification time set back (only the status-change time tells).
std::optional<FileVersion> versionNamed(QChar letter)
{
    const FileVersion shown{1, 10, 1000, 5'000'000'000, 5'000'000'000};
    FileVersion version = shown;
    switch (letter.unicode()) {
    case 'A':
        return shown;
    case 'B':
        version.size = 1200;
        return version;
    case 'C':
        version.size = 1200;
        version.modifiedNs += 7'000'000;
        version.statusChangedNs += 7'000'000;
        return version;
    case 'T':
        version.statusChangedNs += 9'000'000;
        return version;
    case 'R':
        version.inode = 11;
        return version;
    default:
        return std::nullopt;
    }
}

FileChangeRule::Verdict verdictNamed(QChar letter)
{
    return letter == 'D'   ? FileChangeRule::Verdict::Settled
           : letter == 'S' ? FileChangeRule::Verdict::Settling
           : letter == 'F' ? FileChangeRule::Verdict::StayedUnopenable
                           : FileChangeRule::Verdict::Unchanged;
}

}  // namespace

void TestFileChangeRule::decidesWhenAChangeHasSettled_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("looks");

    QTest::newRow("unchanged") << "A"
                               << "A@0:U A@5000:U";
    QTest::newRow("rewritten in place, then left alone") << "A"
                                                         << "B@0:S B@299:S B@300:D B@301:U B@9000:U";
    QTest::newRow("renamed over with the same size and time") << "A"
                                                              << "R@0:S R@300:D R@1000:U";
    QTest::newRow("still being written: the wait starts over") << "A"
                                                               << "B@0:S C@200:S C@499:S C@500:D";
    QTest::newRow("written to again after it settled") << "A"
                                                       << "B@0:S B@300:D C@400:S C@700:D";
    QTest::newRow("deleted: stays shown") << "A"
                                          << "-@0:U -@5000:U";
    QTest::newRow("deleted, then written anew") << "A"
                                                << "-@0:U B@100:S B@400:D";
    QTest::newRow("deleted while settling: the wait starts over") << "A"
                                                                  << "B@0:S -@200:U B@300:S B@599:S B@600:D";
    QTest::newRow("back to the version shown before it settled") << "A"
                                                                 << "B@0:S A@100:U A@1000:U";
    QTest::newRow("missing when opened, then there") << "-"
                                                     << "-@0:U A@50:S A@350:D A@400:U";
    QTest::newRow("same size, modification time set back") << "A"
                                                           << "T@0:S T@300:D T@1000:U";

    // A writer that pauses for longer than the settle wait: the version that settled is half
    // written and does not open.
    QTest::newRow("does not open, then the rest is written") << "A"
                                                             << "B@0:S B@300:D x B@900:U C@1000:S C@1300:D C@9000:U";
    QTest::newRow("does not open for 5 s after it changed") << "A"
                                                            << "B@0:S B@300:D x B@4999:U B@5000:F B@5001:U B@60000:U";
    QTest::newRow("written on while it does not open: the grace starts over")
        << "A"
        << "B@0:S B@300:D x C@3000:S C@3300:D x C@7999:U C@8000:F";
    QTest::newRow("written on, then back as it was: the grace runs from then")
        << "A"
        << "B@0:S B@300:D x C@1000:S B@1200:U B@6199:U B@6200:F";
    QTest::newRow("deleted while it does not open: the document stays") << "A"
                                                                        << "B@0:S B@300:D x -@1000:U -@9000:U";
    QTest::newRow("deleted, then back unopenable: settles anew")
        << "A"
        << "B@0:S B@300:D x -@1000:U C@2000:S C@2300:D x C@7000:F";
    QTest::newRow("a slow open that fails after the grace: at once") << "A"
                                                                     << "B@0:S B@300:D B@6000:U x B@6000:F";
}

void TestFileChangeRule::decidesWhenAChangeHasSettled()
{
    QFETCH(QString, shown);
    QFETCH(QString, looks);
    FileChangeRule rule(versionNamed(shown.at(0)));
    for (const QString& look : looks.split(QLatin1Char(' '))) {
        if (look == QLatin1String("x")) {
            rule.markUnopenable();
            QVERIFY(rule.isUnopenable());
            continue;
        }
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
