// Reading the text of a page that has none, again and again in new opens of the same file, as
// a reader who reopens documents does: Qt's PDF module keeps kilobytes for every such read.

#include "engine/helper/pdf_helper_document.h"
#include "support/file_times.h"
#include "support/pdf_fixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kOpens = 100;
// Well under one kilobyte per open: a read of a page without text keeps several.
constexpr qint64 kAllowedGrowthBytes = 48 * 1024;

// Bytes the C library's heap has handed out and not had back; −1 where it does not tell.
qint64 heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#else
    return -1;
#endif
}

QString textOfFirstPage(const QString& path)
{
    std::optional<PdfOpenFailure> failure;
    const std::unique_ptr<PdfHelperDocument> document = PdfHelperDocument::open(path, failure);
    if (!document)
        return QStringLiteral("<not opened>");
    return document->pageText(0, QDeadlineTimer(5000)).value_or(PdfPageText()).text;
}

}  // namespace

class TestPdfPagesWithoutText : public QObject {
    Q_OBJECT

private slots:
    void reopeningAFileKeepsNoMemoryForItsPagesWithoutText_data();
    void reopeningAFileKeepsNoMemoryForItsPagesWithoutText();
    void aFileRewrittenWithTextIsReadAgain_data();
    void aFileRewrittenWithTextIsReadAgain();

private:
    PdfFixtures _fixtures;
};

void TestPdfPagesWithoutText::reopeningAFileKeepsNoMemoryForItsPagesWithoutText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty page") << QByteArray();
    QTest::newRow("only a drawing") << QByteArray("0.2 0.4 0.8 rg 50 50 300 300 re f 10 w 0 0 m 400 400 l S");
}

void TestPdfPagesWithoutText::reopeningAFileKeepsNoMemoryForItsPagesWithoutText()
{
    if (heapInUse() < 0)
        QSKIP("the C library does not tell how much of its heap is in use");
    QFETCH(QByteArray, content);
    const QString path = _fixtures.handWritten(QString::fromLatin1(QTest::currentDataTag()) + ".pdf",
                                               "/MediaBox [0 0 400 400]", content);
    QVERIFY(!path.isEmpty());
    QCOMPARE(textOfFirstPage(path), QString());  // the first read, and whatever the module sets up once

    const qint64 before = heapInUse();
    for (int i = 0; i < kOpens; ++i)
        QCOMPARE(textOfFirstPage(path), QString());
    const qint64 grown = heapInUse() - before;
    QVERIFY2(grown < kAllowedGrowthBytes, qPrintable(QStringLiteral("%1 opens kept %2 bytes").arg(kOpens).arg(grown)));
}

void TestPdfPagesWithoutText::aFileRewrittenWithTextIsReadAgain_data()
{
    QTest::addColumn<bool>("keepTimes");
    QTest::newRow("written in place") << false;
    // Only the status-change time tells this version from the one before.
    QTest::newRow("written in place with its size, its times set back") << true;
}

// What is remembered belongs to one version of the file: the same file written anew, with text
// on the page this time, is read again.
void TestPdfPagesWithoutText::aFileRewrittenWithTextIsReadAgain()
{
    QFETCH(bool, keepTimes);
    const QByteArray text = "BT /F1 20 Tf 50 300 Td (Rewritten) Tj ET";
    QByteArray drawing = "0 0 m 400 400 l S";
    drawing += QByteArray(text.size() - drawing.size(), ' ');
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString withText = _fixtures.handWritten(tag + "-with-text.pdf", "/MediaBox [0 0 400 400]", text);
    const QString path = _fixtures.handWritten(tag + ".pdf", "/MediaBox [0 0 400 400]", drawing);
    QVERIFY(!withText.isEmpty() && !path.isEmpty());
    QCOMPARE(textOfFirstPage(path), QString());
    QCOMPARE(textOfFirstPage(path), QString());

    QFile source(withText);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QCOMPARE(bytes.size(), QFile(path).size());
    if (keepTimes) {
        QVERIFY(rewriteKeepingTimes(path, bytes));
    } else {
        QFile target(path);  // written in place: the same file, a new version of it
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(target.write(bytes), bytes.size());
    }

    QCOMPARE(textOfFirstPage(path), QStringLiteral("Rewritten"));
}

QTEST_GUILESS_MAIN(TestPdfPagesWithoutText)
#include "tst_pdf_pages_without_text.moc"
