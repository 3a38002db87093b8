/*
 * Builds PDF files and other test inputs in a temporary folder, in three ways: painting with
 * QPdfWriter, putting numbered PDF objects together by hand, and running qpdf on an existing file.
 * The hand-written builders list the object bodies in number order and pass them to fromObjects(),
 * so a reference inside a body has to match the position of its target in the list. Methods that
 * make a file return its path, or an empty string when a step they check fails.
 */
#include "support/pdf_fixtures.h"

#include "engine/helper/pdf_file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

PdfFixtures::PdfFixtures() = default;

QString PdfFixtures::pageLabel(int pageIndex)
{
    return QStringLiteral("Page %1").arg(pageIndex + 1);
}

QRectF PdfFixtures::lineArea(int line, qreal pageWidth)
{
    return QRectF(margin, margin + line * lineHeight, pageWidth - 2 * margin, lineHeight);
}

static QPageSize exactPageSize(QSizeF points)
{
    // ExactMatch keeps the size as given; a looser match could swap it for a standard size close
    // to it.
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QString PdfFixtures::write(const QString& name, const QList<PdfFixturePage>& pages)
{
    // The first page's size is read below, before the loop, so there has to be one.
    if (pages.isEmpty())
        return {};
    const QString file = path(name);
    QPdfWriter writer(file);
    writer.setResolution(72);  // one painter unit is one point
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Set before the painter begins, because beginning on the writer also starts the first page.
    writer.setPageSize(exactPageSize(pages.first().size));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A new size applies from the next page on, so it is set before newPage(); the first
            // page already has its own.
            writer.setPageSize(exactPageSize(pages[i].size));
            writer.newPage();
        }
        for (int line = 0; line < pages[i].lines.size(); ++line)
            painter.drawText(lineArea(line, pages[i].size.width()), Qt::AlignLeft | Qt::AlignVCenter,
                             pages[i].lines[line]);
    }
    // end() returns false when the painter never became active on the writer.
    return painter.end() ? file : QString();
}

QString PdfFixtures::translucentInk(const QString& name, QColor color, qreal opacity, QSizeF size)
{
    const QString file = path(name);
    QPdfWriter writer(file);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(exactPageSize(size));
    QPainter painter(&writer);
    painter.setOpacity(opacity);
    // At 72 dots per inch a painter unit is a point, so a rectangle of the page's size covers the
    // whole page.
    painter.fillRect(QRectF(QPointF(0, 0), size), color);
    return painter.end() ? file : QString();
}

QString PdfFixtures::sized(const QString& name, const QList<QSizeF>& sizes)
{
    QList<PdfFixturePage> pages;
    for (int i = 0; i < sizes.size(); ++i)
        pages.append({sizes[i], {pageLabel(i)}});
    return write(name, pages);
}

QString PdfFixtures::uniform(const QString& name, int count, QSizeF size)
{
    return sized(name, QList<QSizeF>(count, size));
}

QString PdfFixtures::handWritten(const QString& name, const QByteArray& pageEntries, const QByteArray& content)
{
    // The list makes objects 1 to 5: catalog, page tree, page, content stream and font. Neither
    // the page nor its parent states a /MediaBox here, so `pageEntries` has to bring it.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        stream(content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    return fromObjects(name, objects);
}

// The catalog and a page tree listing `listedPages` pages, objects 3, 5, 7 … (each page's
// content stream follows it), with `statedCount` as its count.
QList<QByteArray> PdfFixtures::catalogAndPageTree(int listedPages, int statedCount)
{
    QByteArray kids;
    for (int i = 0; i < listedPages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(statedCount) + " >>",
    };
}

QString PdfFixtures::textPages(const QString& name, const QStringList& lines)
{
    const int pageCount = static_cast<int>(lines.size());
    // The font comes after all the pages and their streams: with 2 pages these take objects 3 to 6
    // and the font is object 7.
    const int fontObject = 3 + 2 * pageCount;
    QList<QByteArray> objects = catalogAndPageTree(pageCount, pageCount);
    for (int i = 0; i < pageCount; ++i) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 "
                       + QByteArray::number(fontObject) + " 0 R >> >> /Contents " + QByteArray::number(4 + 2 * i)
                       + " 0 R >>";
        // The line goes into the PDF string as it is, so it should be Latin-1 text without
        // backslashes or unbalanced parentheses.
        objects << stream("BT /F1 24 Tf 72 700 Td (" + lines[i].toLatin1() + ") Tj ET");
    }
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    return fromObjects(name, objects);
}

QByteArray PdfFixtures::stream(const QByteArray& content, const QByteArray& entries)
{
    return pdf_file_bytes::stream(content, entries);
}

// Object 1 is the catalog; object i + 1 is objects[i].
QString PdfFixtures::fromObjects(const QString& name, const QList<QByteArray>& objects)
{
    return textFile(name, pdf_file_bytes::file(objects));
}

// Page 1 paints a small disc 10^levels times through forms nested `levels` deep (each drawing the one
// below ten times), so it takes the engine a long time to draw while the file stays tiny. The other
// pages are empty.
QString PdfFixtures::heavyFirstPage(const QString& name, const QList<QSizeF>& sizes, int levels)
{
    const int pageCount = static_cast<int>(sizes.size());
    const int firstPageObject = 3;
    // The forms follow the pages and their streams. With 2 pages and 5 levels, form 0 is object 7
    // and form 5, which the first page draws, is object 12.
    const int firstFormObject = firstPageObject + 2 * pageCount;
    QByteArray kids;
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(firstPageObject + 2 * i) + " 0 R ";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>",
    };
    const QByteArray heaviest = "/X" + QByteArray::number(levels);
    for (int i = 0; i < pageCount; ++i) {
        const QByteArray box = "/MediaBox [0 0 " + QByteArray::number(sizes[i].width()) + " "
                               + QByteArray::number(sizes[i].height()) + "]";
        const QByteArray resources = i == 0 ? " /Resources << /XObject << " + heaviest + " "
                                                  + QByteArray::number(firstFormObject + levels) + " 0 R >> >>"
                                            : QByteArray();
        objects << "<< /Type /Page /Parent 2 0 R " + box + resources + " /Contents "
                       + QByteArray::number(firstPageObject + 2 * i + 1) + " 0 R >>";
        // The fill colour is set once here; the forms set none of their own and take it over from
        // the page.
        objects << stream(i == 0 ? "0 0 1 rg " + heaviest + " Do" : QByteArray());
    }
    // Form 0 is the disc; form k draws form k - 1 ten times, spread out on odd levels and on top of
    // each other on even ones, so the drawing stays on the page.
    objects << stream("2 0 m 3.1 0 4 0.9 4 2 c 4 3.1 3.1 4 2 4 c 0.9 4 0 3.1 0 2 c 0 0.9 0.9 0 2 0 c f",
                      "/Type /XObject /Subtype /Form /BBox [0 0 4 4]");
    for (int level = 1; level <= levels; ++level) {
        // The step is 5 on level 1, 0 on level 2 and 50 on level 3. Ten copies 5 apart take up 50
        // units, so the groups on level 3 stand side by side instead of overlapping.
        const double step = level % 2 ? 5 * std::pow(10, (level - 1) / 2) : 0;
        QByteArray content;
        for (int copy = 0; copy < 10; ++copy)
            content += "q 1 0 0 1 " + QByteArray::number(copy * step) + " " + QByteArray::number(copy * step / 2)
                       + " cm /X Do Q\n";
        // Each form calls the one below it /X in its own resources, so the content reads the same
        // way on all levels and only the object number changes. The wide /BBox keeps the spread
        // copies from being clipped.
        objects << stream(content, "/Type /XObject /Subtype /Form /BBox [-100000 -100000 100000 100000] "
                                   "/Resources << /XObject << /X "
                                       + QByteArray::number(firstFormObject + level - 1) + " 0 R >> >>");
    }
    return fromObjects(name, objects);
}

QString PdfFixtures::miscountedPageTree(const QString& name, int listedPages, int statedCount)
{
    return emptyPageTree(name, listedPages, statedCount, QSizeF(595, 842));
}

QString PdfFixtures::selfListingPageTree(const QString& name)
{
    // Object 2 is its own only child, so following /Kids never arrives at a page.
    return fromObjects(name, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"});
}

QString PdfFixtures::blankPages(const QString& name, int count, QSizeF size)
{
    return emptyPageTree(name, count, count, size);
}

QString PdfFixtures::emptyPageTree(const QString& name, int listedPages, int statedCount, QSizeF size)
{
    QList<QByteArray> objects = catalogAndPageTree(listedPages, statedCount);
    const QByteArray box =
        "/MediaBox [0 0 " + QByteArray::number(size.width()) + " " + QByteArray::number(size.height()) + "]";
    for (int i = 0; i < listedPages; ++i) {
        objects << "<< /Type /Page /Parent 2 0 R " + box + " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>";
        // The empty stream takes the even object number, which keeps the pages on 3, 5, 7 as
        // catalogAndPageTree() lists them.
        objects << stream(QByteArray());
    }
    return fromObjects(name, objects);
}

bool PdfFixtures::hasQpdfTool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

bool PdfFixtures::runQpdf(const QStringList& arguments, const QString& output)
{
    if (!hasQpdfTool())
        return false;
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), arguments);
    // Waits up to 30 seconds; the result is also false when the process could not be started.
    if (!qpdf.waitForFinished(30000))
        return false;
    // Exit code 3 means it succeeded with warnings.
    const bool succeeded = qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3);
    // A good exit code is not enough: the callers return this path as a finished file, so it has
    // to exist.
    return succeeded && QFile::exists(output);
}

QString PdfFixtures::withUserPassword(const QString& source, const QString& name, const QString& userPassword)
{
    const QString output = path(name);
    // The order matters to qpdf: user password, owner password, key length, then "--" to end the
    // encryption options before the file names.
    const QStringList arguments = {QStringLiteral("--encrypt"),
                                   userPassword,
                                   QStringLiteral("owner-secret"),
                                   QStringLiteral("256"),
                                   QStringLiteral("--"),
                                   source,
                                   output};
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::restricted(const QString& source, const QString& name, const QStringList& restrictions)
{
    const QString output = path(name);
    QStringList arguments = {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-secret"),
                             QStringLiteral("256")};
    // The restrictions belong to --encrypt, so they have to stand before the "--" that closes it.
    arguments << restrictions << QStringLiteral("--") << source << output;
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::rotated(const QString& source, const QString& name, int degrees, int pageNumber)
{
    const QString output = path(name);
    // The plus sign adds to the rotation the page already has: a page at 90 turned by 90 ends at
    // 180. For page 1 the argument reads "--rotate=+90:1".
    const QStringList arguments = {QStringLiteral("--rotate=+%1:%2").arg(degrees).arg(pageNumber), source, output};
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::textFile(const QString& name, const QByteArray& content)
{
    QFile file(path(name));
    // A short write counts as a failure too, so a returned path stands for content accepted in
    // full.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

QString PdfFixtures::folder(const QString& name)
{
    // mkpath() also makes missing parent folders and succeeds when the folder is already there.
    return QDir(_dir.path()).mkpath(name) ? path(name) : QString();
}

QString PdfFixtures::fifo(const QString& name)
{
#ifdef Q_OS_UNIX
    const QString file = path(name);
    // mkfifo() fails when the name is already taken, which gives an empty path.
    return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0 ? file : QString();
#else
    Q_UNUSED(name);
    return {};
#endif
}

QString PdfFixtures::unreadable(const QString& name)
{
    const QString file = uniform(name, 1);
    // The PDF is written first and loses its read permission afterwards. A process running as root
    // can still read it.
    if (file.isEmpty() || !QFile::setPermissions(file, QFileDevice::WriteOwner))
        return {};
    return file;
}

QString PdfFixtures::missing(const QString& name) const
{
    // Only puts the path together and creates nothing, so the name must not be one that another
    // method has already written.
    return path(name);
}
