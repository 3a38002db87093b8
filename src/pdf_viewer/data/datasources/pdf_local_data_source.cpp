/*
 * Reduces the file dialog's list answer to at most one path: the request asks for a single pdf
 * file, and a cancelled dialog, an empty list or a blank first path all become nullopt.
 */
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"

#include "platform/file_dialog.h"

QFuture<std::optional<QString>> PdfLocalDataSource::pickPdfFromSystem()
{
    FileDialogRequest request;
    request.allowedExtensions = {QStringLiteral("pdf")};
    request.allowMultiple = false;

    return _fileDialog.pickFiles(request).then([](const std::optional<QStringList>& chosen) -> std::optional<QString> {
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        const QString& path = chosen->constFirst();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    });
}
