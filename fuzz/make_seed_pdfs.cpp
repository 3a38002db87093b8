// Writes the small PDF files that start the document fuzzer's corpus into the folder
// given as the only argument: pages drawn by the program's own PDF writer, and files
// written out by hand for the structures the writer never makes (turned and cropped
// pages, nested page trees, a broken cross-reference table).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace {

bool writeDrawn(const QString& path, const QList<QSizeF>& pageSizes, bool withText)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one PDF point, so the drawing coordinates below use
    // the same unit as `pageSizes`.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first size is set before the painter starts page 1; `first()` also means the list must
    // hold at least one size.
    writer.setPageSize(QPageSize(pageSizes.first(), QPageSize::Point));
    QPainter painter(&writer);
    for (int i = 0; i < pageSizes.size(); ++i) {
        if (i > 0) {
            // A new size applies from the next page on, so it has to be set before newPage().
            writer.setPageSize(QPageSize(pageSizes[i], QPageSize::Point));
            writer.newPage();
        }
        painter.fillRect(QRectF(10, 10, 30, 20), Qt::black);
        if (withText) {
            QFont font;
            font.setPixelSize(12);
            painter.setFont(font);
            painter.drawText(QPointF(12, 50), QStringLiteral("Page %1 ab").arg(i + 1));
        }
    }
    // end() completes the file, and returns false if painting never began, as when the path cannot
    // be written.
    return painter.end();
}

// A file of the given objects (numbered from 1, the first being the catalog) with a
// correct cross-reference table, or with every offset off by `offsetError`.
QByteArray handWritten(const QList<QByteArray>& objects, int offsetError = 0)
{
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "N 0 obj" starts:
        // the header is 9 bytes, which puts object 1 at 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list and no real object, hence one entry more than there are
    // objects.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, so the offset is padded to ten digits: 9 becomes
    // 0000000009, or 0000000016 with an `offsetError` of 7.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset + offsetError).rightJustified(10, '0') + " 00000 n \n";
    // `startxref` gets the true position even when `offsetError` is set: a reader finds the table,
    // and only its entries mislead.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray stream(const QByteArray& content)
{
    // The length leaves out the line break before `endstream`: the 25 bytes of the blue square's
    // content below give /Length 25.
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
// Selects its font as /F1, so a page showing it has to map that name in its /Resources.
const QByteArray text = "BT /F1 18 Tf 40 60 Td (Seed text) Tj ET 0 g 20 20 30 10 re f";

QByteArray turnedAndCropped()
{
    // An object's place in the list is its number, so a new one in the middle shifts the
    // references after it. The crop box is 280 by 170 inside a media box that does not start at
    // the origin; the quarter turn shows it 170 wide and 280 high.
    return handWritten({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 310 220] /CropBox [20 30 300 200] /Rotate 90"
        " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        font,
        stream(text),
    });
}

QByteArray nestedTree()
{
    // /Count 3 counts leaf pages, not direct kids. In reading order they are objects 5, 6 and 4.
    // Objects 5 and 6 take their 200 by 100 media box from node 3; 5 also inherits its half turn,
    // while 6 replaces it with -90 and has no contents.
    return handWritten({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 180 /MediaBox [0 0 200 100] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Resources << /Font << /F1 7 0 R >> >>"
        " /Contents 8 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Resources << /Font << /F1 7 0 R >> >> /Contents 8 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Rotate -90 >>",
        font,
        stream(text),
    });
}

QByteArray brokenCrossReference()
{
    return handWritten(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 120] /Contents 4 0 R >>",
            stream("0 0 1 rg 10 10 50 50 re f"),
        },
        7);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, as does a file that cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Has to be set before the application object, which picks its platform then; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents, and succeeds if it already exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    // Stops at the first failure; files written before it stay in the folder.
    const bool written =
        writeDrawn(folder.filePath(QStringLiteral("drawn-text.pdf")), {{144, 96}}, true)
        && writeDrawn(folder.filePath(QStringLiteral("drawn-sizes.pdf")), {{100, 140}, {140, 100}, {60, 60}}, false)
        && writeBytes(folder.filePath(QStringLiteral("turned-cropped.pdf")), turnedAndCropped())
        && writeBytes(folder.filePath(QStringLiteral("nested-tree.pdf")), nestedTree())
        && writeBytes(folder.filePath(QStringLiteral("broken-xref.pdf")), brokenCrossReference());
    return written ? 0 : 1;
}
