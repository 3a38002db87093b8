/*
 * Checks the parsing of the program's arguments from two sides. parses() hands ready string lists
 * to parseCommandLine() and compares the action, the path and the output.
 * keepsTheBytesOfTheFileName() starts from a raw argv, passes through commandLineArguments() and
 * turns the path back into bytes, so a name that is not valid UTF-8 must survive the whole round
 * trip.
 */
#include "app/command_line.h"
#include "platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void keepsTheBytesOfTheFileName_data();
    void keepsTheBytesOfTheFileName();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("filePath");  // "" for none
    QTest::addColumn<QString>("outputContains");

    const QString cwd = QDir::currentPath();
    const int run = int(CommandLine::Action::Run);
    const int print = int(CommandLine::Action::PrintAndExit);
    const int fail = int(CommandLine::Action::Fail);

    QTest::newRow("nothing") << QStringList{"orvalis-viewer"} << run << ""
                             << "";
    QTest::newRow("absolute file") << QStringList{"orvalis-viewer", "/tmp/a b.pdf"} << run << "/tmp/a b.pdf"
                                   << "";
    QTest::newRow("relative file") << QStringList{"orvalis-viewer", "docs/x.PDF"} << run << cwd + "/docs/x.PDF"
                                   << "";
    // Parsing does not judge the file's type: a name without a PDF extension still gets the Run
    // action.
    QTest::newRow("non-pdf still handed on") << QStringList{"orvalis-viewer", "/tmp/n.txt"} << run << "/tmp/n.txt"
                                             << "";
    QTest::newRow("dash file after --") << QStringList{"orvalis-viewer", "--", "-odd.pdf"} << run << cwd + "/-odd.pdf"
                                        << "";
    QTest::newRow("help") << QStringList{"orvalis-viewer", "--help"} << print << ""
                          << "Usage: orvalis-viewer";
    QTest::newRow("short help") << QStringList{"orvalis-viewer", "-h"} << print << ""
                                << "Usage:";
    QTest::newRow("version") << QStringList{"orvalis-viewer", "--version"} << print << ""
                             << "Orvalis Viewer 1.0.0";
    QTest::newRow("unknown option") << QStringList{"orvalis-viewer", "--frobnicate"} << fail << ""
                                    << "unknown option";
    QTest::newRow("two files") << QStringList{"orvalis-viewer", "/a.pdf", "/b.pdf"} << fail << ""
                               << "only one file";
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, filePath);
    QFETCH(QString, outputContains);

    const CommandLine result = parseCommandLine(arguments);
    QCOMPARE(int(result.action), action);
    // value_or() makes a missing path and an empty one look alike, so the empty string in the
    // column can stand for no path.
    QCOMPARE(result.filePath.value_or(QString()), filePath);
    // Every string contains the empty one, so rows with an empty last column leave the output
    // unchecked.
    QVERIFY2(result.output.contains(outputContains), qPrintable(result.output));
}

void TestCommandLine::keepsTheBytesOfTheFileName_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("filePath");  // relative to the working folder when it does not start with "/"

    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, so plainly decoding them as such and
    // encoding again would lose them.
    QTest::newRow("absolute, bad bytes") << QByteArray("/tmp/bad\xff\xfe.pdf") << QByteArray("/tmp/bad\xff\xfe.pdf");
    QTest::newRow("relative, bad bytes") << QByteArray("bad\xff\xfe.pdf") << QByteArray("bad\xff\xfe.pdf");
    // The folder step and the .. after it must cancel out, while the bad byte in the remaining
    // name stays.
    QTest::newRow("relative with steps") << QByteArray("d\xe9/../x\xfe.PDF") << QByteArray("x\xfe.PDF");
    QTest::newRow("valid utf-8") << QByteArray("/tmp/Relat\xc3\xb3rio.pdf") << QByteArray("/tmp/Relat\xc3\xb3rio.pdf");
}

void TestCommandLine::keepsTheBytesOfTheFileName()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, filePath);
    // The expected path is joined as bytes, so the name under test never passes through a QString
    // on this side.
    if (!filePath.startsWith('/'))
        filePath = QFile::encodeName(QDir::currentPath()) + '/' + filePath;
    const char* const argv[] = {"orvalis-viewer", argument.constData()};

    const CommandLine result = parseCommandLine(commandLineArguments(2, argv));
    QCOMPARE(int(result.action), int(CommandLine::Action::Run));
    // Stops the test here when there is no path, before the next line dereferences it.
    QVERIFY(result.filePath);
    QCOMPARE(nativeBytesOfPath(*result.filePath), filePath);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
