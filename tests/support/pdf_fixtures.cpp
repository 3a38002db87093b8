#include "support/pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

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
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QString PdfFixtures::write(const QString& name, const QList<PdfFixturePage>& pages)
{
    if (pages.isEmpty())
        return {};
    const QString file = path(name);
    QPdfWriter writer(file);
    writer.setResolution(72);  // one painter unit is one point
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(exactPageSize(pages.first().size));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(exactPageSize(pages[i].size));
            writer.newPage();
        }
        for (int line = 0; line < pages[i].lines.size(); ++line)
            painter.drawText(lineArea(line, pages[i].size.width()), Qt::AlignLeft | Qt::AlignVCenter,
                             pages[i].lines[line]);
    }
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
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries
            + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return textFile(name, pdf);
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
    if (!qpdf.waitForFinished(30000))
        return false;
    // Exit code 3 means it succeeded with warnings.
    const bool succeeded = qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3);
    return succeeded && QFile::exists(output);
}

QString PdfFixtures::withUserPassword(const QString& source, const QString& name, const QString& userPassword)
{
    const QString output = path(name);
    const QStringList arguments = {QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-secret"),
                                   QStringLiteral("256"), QStringLiteral("--"), source, output};
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::restricted(const QString& source, const QString& name, const QStringList& restrictions)
{
    const QString output = path(name);
    QStringList arguments = {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-secret"),
                             QStringLiteral("256")};
    arguments << restrictions << QStringLiteral("--") << source << output;
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::rotated(const QString& source, const QString& name, int degrees, int page)
{
    const QString output = path(name);
    const QStringList arguments = {QStringLiteral("--rotate=+%1:%2").arg(degrees).arg(page), source, output};
    return runQpdf(arguments, output) ? output : QString();
}

QString PdfFixtures::textFile(const QString& name, const QByteArray& content)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

QString PdfFixtures::folder(const QString& name)
{
    return QDir(_dir.path()).mkpath(name) ? path(name) : QString();
}

QString PdfFixtures::fifo(const QString& name)
{
#ifdef Q_OS_UNIX
    const QString file = path(name);
    return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0 ? file : QString();
#else
    Q_UNUSED(name);
    return {};
#endif
}

QString PdfFixtures::unreadable(const QString& name)
{
    const QString file = uniform(name, 1);
    if (file.isEmpty() || !QFile::setPermissions(file, QFileDevice::WriteOwner))
        return {};
    return file;
}

QString PdfFixtures::missing(const QString& name) const
{
    return path(name);
}
