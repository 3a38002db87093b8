/*
 * Feeds argument lists to parseCommandLine and compares the returned action, file path and output
 * with a table. Qt Test calls parses once for each row that parses_data adds, and the test runs
 * without a graphical session.
 */
#include "app/command_line.h"

#include <QDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("filePath");  // "" for none
    QTest::addColumn<QString>("outputContains");

    // Relative names are expected as absolute paths, built from the directory the test runs in so
    // that the rows do not depend on it.
    const QString cwd = QDir::currentPath();
    const int run = int(CommandLine::Action::Run);
    const int print = int(CommandLine::Action::PrintAndExit);
    const int fail = int(CommandLine::Action::Fail);

    QTest::newRow("nothing") << QStringList{"orvalis-viewer"} << run << "" << "";
    // Nothing here creates the named files, so the rows expect parsing to work without them.
    QTest::newRow("absolute file") << QStringList{"orvalis-viewer", "/tmp/a b.pdf"} << run << "/tmp/a b.pdf" << "";
    QTest::newRow("relative file") << QStringList{"orvalis-viewer", "docs/x.PDF"} << run << cwd + "/docs/x.PDF" << "";
    QTest::newRow("non-pdf still handed on") << QStringList{"orvalis-viewer", "/tmp/n.txt"} << run << "/tmp/n.txt" << "";
    // After -- a leading dash belongs to the file name, while --frobnicate below, without it, is
    // an unknown option.
    QTest::newRow("dash file after --") << QStringList{"orvalis-viewer", "--", "-odd.pdf"} << run << cwd + "/-odd.pdf" << "";
    QTest::newRow("help") << QStringList{"orvalis-viewer", "--help"} << print << "" << "Usage: orvalis-viewer";
    QTest::newRow("short help") << QStringList{"orvalis-viewer", "-h"} << print << "" << "Usage:";
    QTest::newRow("version") << QStringList{"orvalis-viewer", "--version"} << print << "" << "Orvalis Viewer 1.0.0";
    QTest::newRow("unknown option") << QStringList{"orvalis-viewer", "--frobnicate"} << fail << "" << "unknown option";
    QTest::newRow("two files") << QStringList{"orvalis-viewer", "/a.pdf", "/b.pdf"} << fail << "" << "only one file";
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, filePath);
    QFETCH(QString, outputContains);

    const CommandLine result = parseCommandLine(arguments);
    QCOMPARE(int(result.action), action);
    // A result without a path turns into a default QString, so both cases fit one comparison.
    QCOMPARE(result.filePath.value_or(QString()), filePath);
    QVERIFY2(result.output.contains(outputContains), qPrintable(result.output));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
