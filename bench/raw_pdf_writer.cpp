/*
 * Streams PDF objects to disk as they are made, keeping just their byte offsets and the page
 * numbers in memory. Objects 1 to 4 have fixed numbers, so a page can refer to the page tree and
 * the fonts before the tree is written; later objects take the next free number. The constructor
 * writes the header and the fonts, addForm() and addPage() append, and finish() comes last, since
 * it needs the full page list and all offsets.
 */
#include "raw_pdf_writer.h"

#include "engine/helper/pdf_file_bytes.h"

namespace {
// The text in addPage() and finish() spells some of these numbers out ("2 0 R", "3 0 R", "4 0 R"),
// so a change here must be made there too.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kRegularFont = 3;
constexpr int kBoldFont = 4;
}  // namespace

RawPdfWriter::RawPdfWriter(const QString& path) : _file(path), _offsets(kBoldFont, -1)
{
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The second line marks the file as binary to programs that guess.
    _file.write(pdf_file_bytes::header() + "%\xE2\xE3\xCF\xD3\n");
    writeObject(kRegularFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    writeObject(kBoldFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
}

QByteArray RawPdfWriter::number(double value)
{
    // Fixed notation, because PDF numbers have no exponent form: 595.276 becomes 595.28.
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
    // The new size of the list is the object number: after the four fixed ones the first call
    // returns 5, whose offset sits at index 4.
    _offsets.append(-1);
    return int(_offsets.size());
}

void RawPdfWriter::writeObject(int number, const QByteArray& body)
{
    _offsets[number - 1] = _file.pos();
    const QByteArray object = pdf_file_bytes::object(number, body);
    if (_file.write(object) != object.size())
        _failed = true;
}

int RawPdfWriter::addForm(QSizeF bbox, const QByteArray& content)
{
    if (!isOpen())
        return 0;
    const int form = reserveObject();
    writeObject(form, pdf_file_bytes::stream(content, "/Type /XObject /Subtype /Form /BBox [0 0 " + number(bbox.width())
                                                          + ' ' + number(bbox.height()) + "]"));
    return form;
}

void RawPdfWriter::addPage(QSizeF size, const QByteArray& content, const QList<int>& forms)
{
    if (!isOpen())
        return;
    QByteArray xObjects;
    for (qsizetype i = 0; i < forms.size(); ++i)
        xObjects += "/S" + QByteArray::number(i) + ' ' + QByteArray::number(forms[i]) + " 0 R ";
    // Both numbers are taken before either object is written, as the page names its content
    // stream, which follows it in the file.
    const int page = reserveObject();
    const int stream = reserveObject();
    writeObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(size.width()) + ' '
                          + number(size.height()) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >>"
                          + (xObjects.isEmpty() ? QByteArray() : " /XObject << " + xObjects + ">>") + " >> /Contents "
                          + QByteArray::number(stream) + " 0 R >>");
    writeObject(stream, pdf_file_bytes::stream(content));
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

    // The position is read after the last object, so it is where the cross-reference table itself
    // starts.
    const QByteArray xref = pdf_file_bytes::end(_offsets, _file.pos());
    if (_file.write(xref) != xref.size())
        _failed = true;
    _file.close();
    return !_failed && _file.error() == QFileDevice::NoError;
}
