#include "marked_document.h"

#include "raw_pdf_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr int kQpdfLimitMs = 60000;
// qpdf's exit status when it wrote the file but warned about the input.
constexpr int kQpdfWarnings = 3;
}  // namespace

MarkedDocuments::MarkedDocuments(const QString& folder) : _folder(folder)
{
    QDir().mkpath(_folder);
}

bool MarkedDocuments::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

// An A4 page with a 200-point red square near its top-left corner. qpdf scales the overlay
// page to each destination page, so the square keeps its share of any page size.
QString MarkedDocuments::markerFile()
{
    if (!_marker.isEmpty())
        return _marker;
    const QString path = QDir(_folder).filePath(QStringLiteral("marker.pdf"));
    RawPdfWriter writer(path);
    writer.addPage(QSizeF(595, 842), QByteArrayLiteral("1 0 0 rg 40 602 200 200 re f\n"));
    if (writer.finish())
        _marker = path;
    return _marker;
}

QString MarkedDocuments::marked(const QString& path, const QString& name)
{
    const QString target = QDir(_folder).filePath(name + QStringLiteral(".marked.pdf"));
    if (QFile::exists(target))
        return target;
    const QString marker = markerFile();
    if (marker.isEmpty())
        return QString();
    QProcess qpdf;
    qpdf.setStandardOutputFile(QProcess::nullDevice());
    qpdf.setStandardErrorFile(QProcess::nullDevice());
    qpdf.start(QStringLiteral("qpdf"),
               {path, QStringLiteral("--overlay"), marker, QStringLiteral("--to=1"), QStringLiteral("--"), target});
    const bool finished = qpdf.waitForFinished(kQpdfLimitMs);
    const bool wrote = finished && (qpdf.exitCode() == 0 || qpdf.exitCode() == kQpdfWarnings);
    if (!wrote || !QFile::exists(target)) {
        QFile::remove(target);
        return QString();
    }
    return target;
}
