#pragma once

#include <QFuture>
#include <QString>
#include <optional>

class FileDialogService;

// The one class that talks to the system's open-file dialog.
class PdfLocalDataSource {
public:
    // Asks `fileDialog`, which outlives the data source.
    explicit PdfLocalDataSource(FileDialogService& fileDialog) : _fileDialog(fileDialog) {}
    virtual ~PdfLocalDataSource() = default;

    // Asks for one PDF file. Completes with its path, or nullopt when the user
    // cancelled; a failure of the dialog facility passes through unchanged.
    virtual QFuture<std::optional<QString>> pickPdfFromSystem();

private:
    FileDialogService& _fileDialog;
};
