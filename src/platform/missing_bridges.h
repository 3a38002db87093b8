#pragma once

#include "platform/file_dialog.h"
#include "platform/url_opener.h"

// What stands for a bridge that could not be registered at start-up: every request fails
// instead of doing something else.
class MissingFileDialog : public FileDialogService {
public:
    QFuture<std::optional<QStringList>> pickFiles(const FileDialogRequest& request) override;
};

class MissingUrlOpener : public UrlOpener {
public:
    QFuture<bool> canOpen(const QUrl& url) override;
    QFuture<bool> open(const QUrl& url) override;
};
