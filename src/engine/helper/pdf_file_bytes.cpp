/*
 * Puts a PDF together in memory: file() appends the header and the objects, noting the running
 * size as each one's offset, and end() writes those offsets into the closing table.
 */
#include "engine/helper/pdf_file_bytes.h"

namespace pdf_file_bytes {

QByteArray header()
{
    return "%PDF-1.4\n";
}

QByteArray object(int number, const QByteArray& body)
{
    return QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
}

QByteArray stream(const QByteArray& content, const QByteArray& entries)
{
    const QByteArray dictionary = entries.isEmpty() ? QByteArray("<<") : "<< " + entries;
    return dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

QByteArray end(const QList<qint64>& offsets, qint64 tableOffset)
{
    // One more than the number of objects, for the table's free entry 0: three objects give 4.
    const QByteArray size = QByteArray::number(offsets.size() + 1);
    QByteArray table;
    table.reserve(64 + offsets.size() * 20);
    table += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Each entry takes exactly 20 bytes, as the format demands; the first object, right after the
    // 9-byte header, gets 0000000009.
    for (qint64 offset : offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    table +=
        "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(tableOffset) + "\n%%EOF\n";
    return table;
}

QByteArray file(const QList<QByteArray>& objects)
{
    QByteArray pdf = header();
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += object(i + 1, objects[i]);
    }
    return pdf + end(offsets, pdf.size());
}

}  // namespace pdf_file_bytes
