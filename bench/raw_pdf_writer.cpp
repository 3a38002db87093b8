#include "raw_pdf_writer.h"

namespace {
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kRegularFont = 3;
constexpr int kBoldFont = 4;
}  // namespace

RawPdfWriter::RawPdfWriter(const QString& path) : _file(path), _offsets(kBoldFont, -1)
{
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    _file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    writeObject(kRegularFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    writeObject(kBoldFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
}

QByteArray RawPdfWriter::number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

QByteArray RawPdfWriter::string(const QString& text)
{
    QByteArray escaped = "(";
    for (char byte : text.toLatin1()) {
        if (byte == '(' || byte == ')' || byte == '\\')
            escaped += '\\';
        escaped += byte;
    }
    return escaped + ')';
}

int RawPdfWriter::reserveObject()
{
    _offsets.append(-1);
    return int(_offsets.size());
}

void RawPdfWriter::writeObject(int number, const QByteArray& body)
{
    _offsets[number - 1] = _file.pos();
    const QByteArray object = QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    if (_file.write(object) != object.size())
        _failed = true;
}

void RawPdfWriter::addPage(QSizeF size, const QByteArray& content)
{
    if (!isOpen())
        return;
    const int page = reserveObject();
    const int stream = reserveObject();
    writeObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(size.width()) + ' '
                          + number(size.height()) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents "
                          + QByteArray::number(stream) + " 0 R >>");
    writeObject(stream, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                            + "\nendstream");
    _pages.append(page);
}

bool RawPdfWriter::finish()
{
    if (!isOpen())
        return false;
    QByteArray kids;
    kids.reserve(_pages.size() * 8);
    for (int page : _pages)
        kids += QByteArray::number(page) + " 0 R ";
    writeObject(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(_pages.size()) + " >>");
    writeObject(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");

    const qint64 table = _file.pos();
    QByteArray xref = "xref\n0 " + QByteArray::number(_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : _offsets)
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    xref += "trailer\n<< /Size " + QByteArray::number(_offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + QByteArray::number(table) + "\n%%EOF\n";
    if (_file.write(xref) != xref.size())
        _failed = true;
    _file.close();
    return !_failed && _file.error() == QFileDevice::NoError;
}
