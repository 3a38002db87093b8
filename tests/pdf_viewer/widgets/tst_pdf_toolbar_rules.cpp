/*
 * Checks two free functions, zoomPercentageText and parsePageFieldText, against tables of inputs
 * and expected results. Qt Test runs each _data slot first, then calls the slot of the same name
 * once per row, where QFETCH reads the columns by name and type. The rows share no state, so a new
 * case is just one more row.
 */
#include "pdf_viewer/presentation/widgets/pdf_toolbar_rules.h"

#include <QtTest>
#include <limits>

// Lets an optional be stored as a column value, which Qt Test handles through the metatype system.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestPdfToolbarRules : public QObject {
    Q_OBJECT

private slots:
    void zoomPercentage_data();
    void zoomPercentage();
    void pageField_data();
    void pageField();
};

void TestPdfToolbarRules::zoomPercentage_data()
{
    QTest::addColumn<double>("zoomLevel");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.0") << 1.0 << "100%";
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties. Rounding half to even
    // would give 12% here.
    QTest::newRow("0.125 rounds its half up") << 0.125 << "13%";
    QTest::newRow("0.375 rounds its half up") << 0.375 << "38%";
    QTest::newRow("0.5") << 0.5 << "50%";
    QTest::newRow("2.5") << 2.5 << "250%";
    QTest::newRow("0.333 rounds down") << 1.0 / 3 << "33%";
    QTest::newRow("0.006 rounds to 1") << 0.006 << "1%";
    QTest::newRow("0.004 rounds to 0") << 0.004 << "0%";
    // -12.5 goes to -13; adding 0.5 and taking the floor would give -12.
    QTest::newRow("negative half away from zero") << -0.125 << "-13%";
    QTest::newRow("large, no grouping") << 12345.0 << "1234500%";
}

void TestPdfToolbarRules::zoomPercentage()
{
    QFETCH(double, zoomLevel);
    QFETCH(QString, text);
    QCOMPARE(zoomPercentageText(zoomLevel), text);
}

void TestPdfToolbarRules::pageField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("page");
    const std::optional<qint64> none;
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();

    QTest::newRow("4") << "4" << std::optional<qint64>(4);
    QTest::newRow("blanks around 7") << " 7 " << std::optional<qint64>(7);
    QTest::newRow("tab and newline") << "\t12\n" << std::optional<qint64>(12);
    QTest::newRow("+3") << "+3" << std::optional<qint64>(3);
    QTest::newRow("-1") << "-1" << std::optional<qint64>(-1);
    QTest::newRow("0") << "0" << std::optional<qint64>(0);
    QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7);
    QTest::newRow("0x0A") << "0x0A" << std::optional<qint64>(10);
    QTest::newRow("0X1f") << "0X1f" << std::optional<qint64>(31);
    QTest::newRow("-0x10") << "-0x10" << std::optional<qint64>(-16);
    QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(max);
    // The smallest value has a magnitude one above the largest, so reading the digits into a
    // qint64 and negating afterwards would overflow.
    QTest::newRow("smallest") << "-9223372036854775808" << std::optional<qint64>(min);
    QTest::newRow("largest hex") << "0x7FFFFFFFFFFFFFFF" << std::optional<qint64>(max);

    QTest::newRow("7.0") << "7.0" << none;
    QTest::newRow("3a") << "3a" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("only blanks") << "  " << none;
    QTest::newRow("too large") << "99999999999999999999" << none;
    QTest::newRow("one past the largest") << "9223372036854775808" << none;
    QTest::newRow("one past the smallest") << "-9223372036854775809" << none;
    // This is 2^63, which must be refused and not wrap round to the smallest qint64.
    QTest::newRow("hex too large") << "0x8000000000000000" << none;
    QTest::newRow("0x alone") << "0x" << none;
    QTest::newRow("--1") << "--1" << none;
    QTest::newRow("+-1") << "+-1" << none;
    QTest::newRow("sign alone") << "-" << none;
    QTest::newRow("blank inside") << "1 2" << none;
    QTest::newRow("blank after sign") << "- 1" << none;
    QTest::newRow("hex digits without prefix") << "1f" << none;
    QTest::newRow("bad hex digit") << "0x1g" << none;
    QTest::newRow("exponent") << "1e3" << none;
    // Unicode classes this character as a decimal digit, so a general digit test would let it
    // through.
    QTest::newRow("other digits") << QString::fromUtf8("٣") << none;  // Arabic-Indic three
}

void TestPdfToolbarRules::pageField()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, page);
    // Comparing whole optionals keeps a parsed 0 distinct from no number. Values such as 0 and -1
    // are valid results here, as parsing doesn't check them against a page count.
    QCOMPARE(parsePageFieldText(text), page);
}

QTEST_APPLESS_MAIN(TestPdfToolbarRules)
#include "tst_pdf_toolbar_rules.moc"
