#pragma once

#include <QFuture>
#include <QStringList>
#include <optional>

struct FileDialogRequest {
    QStringList allowedExtensions;  // without the dot, e.g. "pdf"
    bool allowMultiple = false;
};

// The system's open-file dialog. Completes with the chosen paths, or nullopt when the
// user cancelled. Never blocks the calling thread.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual QFuture<std::optional<QStringList>> pickFiles(const FileDialogRequest& request) = 0;
};

// The platform's own panel (native where the platform has one), opened on the active window.
class SystemFileDialog : public FileDialogService {
public:
    QFuture<std::optional<QStringList>> pickFiles(const FileDialogRequest& request) override;
};
