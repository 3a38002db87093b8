/*
 * Checks the PDF files that pdf_file_bytes puts together from a list of object bodies, in two
 * ways. One test reads the cross-reference table back with a small parser of its own and compares
 * the bytes at each offset with the object expected there. The other hands a whole file to
 * QPdfDocument and looks at the page that comes out. Both start from the same four objects and
 * differ in the content drawn on the page.
 */
#include "engine/helper/pdf_file_bytes.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTest>

class TestPdfFileBytes : public QObject {
    Q_OBJECT

private slots:
    void tableLeadsToEveryObject_data();
    void tableLeadsToEveryObject();
    void onePageFileOpensWithoutRepair();
};

namespace {

// An object's number is its place in this list plus 1, and the references inside rely on it: "2 0
// R" is the second entry. Reordering the list breaks the file.
QList<QByteArray> pageObjects(const QByteArray& content)
{
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 80] /Contents 4 0 R >>",
        pdf_file_bytes::stream(content),
    };
}

// The offsets the cross-reference table gives, by object number − 1, and where the file
// says the table starts.
struct Table {
    QList<qint64> offsets;
    qint64 start = -1;
};

Table readTable(const QByteArray& pdf)
{
    Table table;
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return table;
    // The 10 skipped is the length of "startxref\n".
    table.start = pdf.mid(startxref + 10).split('\n').value(0).toLongLong();
    const QList<QByteArray> lines = pdf.mid(table.start).split('\n');
    const int count = lines.value(1).split(' ').value(1).toInt();
    for (int i = 3; i < count + 2 && i < lines.size(); ++i)
        table.offsets << lines[i].left(10).toLongLong();
    return table;
}

}  // namespace

void TestPdfFileBytes::tableLeadsToEveryObject_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty page") << QByteArray();
    QTest::newRow("drawn page") << QByteArray("0 g 10 10 50 50 re f");
    QTest::newRow("content that looks like syntax") << QByteArray("% endobj 9 0 obj xref\n1 g");
}

// A reader that trusts the table finds each object where the table says; one that reads a
// table off by a few bytes repairs the file quietly, so opening it alone would not show this.
void TestPdfFileBytes::tableLeadsToEveryObject()
{
    QFETCH(QByteArray, content);
    const QList<QByteArray> objects = pageObjects(content);
    const QByteArray pdf = pdf_file_bytes::file(objects);

    QVERIFY(pdf.startsWith("%PDF-1.4\n"));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    const Table table = readTable(pdf);
    QVERIFY(pdf.mid(table.start).startsWith("xref\n0 5\n0000000000 65535 f \n"));
    QCOMPARE(table.offsets.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        // Comparing the whole object, from its number to "endobj", makes an offset wrong by a
        // single byte fail.
        const QByteArray expected = QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        QCOMPARE(pdf.mid(table.offsets[i], expected.size()), expected);
    }
    // Size counts the free entry as well, so four objects give 5.
    QVERIFY(pdf.contains("trailer\n<< /Size 5 /Root 1 0 R >>"));
}

void TestPdfFileBytes::onePageFileOpensWithoutRepair()
{
    const QByteArray content = "0 g 10 10 50 50 re f";
    QByteArray pdf = pdf_file_bytes::file(pageObjects(content));
    // The length covers the content alone, here 20 bytes, without the line break before
    // "endstream".
    QVERIFY(pdf.contains("/Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"));
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QCOMPARE(document.status(), QPdfDocument::Status::Ready);
    QCOMPARE(document.pageCount(), 1);
    QCOMPARE(document.pagePointSize(0), QSizeF(120, 80));
}

QTEST_MAIN(TestPdfFileBytes)
#include "tst_pdf_file_bytes.moc"
