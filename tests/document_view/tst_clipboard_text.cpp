/*
 * Checks the conversion of engine text to clipboard text, one input and one expected string per
 * row. The rows cover three rules: line ends become a single LF, U+FFFE at a line end becomes a
 * hyphen, and other noncharacters are dropped while the rest is kept.
 */
#include "document_view/clipboard_text.h"

#include <QTest>

// What the engine's text becomes on the clipboard.
class TestClipboardText : public QObject {
    Q_OBJECT

private slots:
    void engineTextBecomesPlainText_data();
    void engineTextBecomesPlainText();
};

void TestClipboardText::engineTextBecomesPlainText_data()
{
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("copied");
    QTest::newRow("plain text") << QStringLiteral("Orvalis, página 2.\n") << QStringLiteral("Orvalis, página 2.\n");
    QTest::newRow("a word broken at a line end")
        << QString::fromUtf16(u"com\uFFFE\r\npile") << QStringLiteral("com-\npile");
    QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
    QTest::newRow("a CR alone") << QStringLiteral("one\rtwo") << QStringLiteral("one\ntwo");
    // Only a CR directly before an LF joins with it. The first CR stands alone, so two line ends
    // result, and the same holds for LF CR below.
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("an empty line") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a\n\nb");
    QTest::newRow("U+FFFF") << QString::fromUtf16(u"a\uFFFFb") << QStringLiteral("ab");
    QTest::newRow("U+FDD0 and U+FDEF") << QString::fromUtf16(u"\uFDD0a\uFDEF") << QStringLiteral("a");
    // These neighbours of U+FDD0 and U+FDEF pin both ends of the dropped range.
    QTest::newRow("just outside that range")
        << QString::fromUtf16(u"\uFDCF\uFDF0") << QString::fromUtf16(u"\uFDCF\uFDF0");
    // In UTF-16 each of these is a surrogate pair, so dropping one must remove two code units.
    QTest::newRow("the last code points of plane 1")
        << QString::fromUcs4(U"x\U0001FFFEy\U0001FFFFz") << QStringLiteral("xyz");
    QTest::newRow("a character beyond the first plane")
        << QString::fromUcs4(U"ok \U0001F600") << QString::fromUcs4(U"ok \U0001F600");
    QTest::newRow("a lone surrogate stays") << QString(QChar(0xD800)) << QString(QChar(0xD800));
    QTest::newRow("empty") << QString() << QString();
}

void TestClipboardText::engineTextBecomesPlainText()
{
    QFETCH(QString, engineText);
    QFETCH(QString, copied);
    QCOMPARE(clipboardText(engineText), copied);
}

QTEST_GUILESS_MAIN(TestClipboardText)
#include "tst_clipboard_text.moc"
