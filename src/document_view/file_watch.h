#pragma once

#include "document_view/file_change_rule.h"
#include "platform/toolkit_path_alias.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QFileSystemWatcher;

// Watches the file a view shows, and its folder, so that a file rewritten in place and one
// replaced under its name (a new file renamed over it) are both seen; says when such a change
// has settled (FileChangeRule). The settle wait reads the clock it is given.
//
// Runs on the UI thread.
class FileWatch : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    explicit FileWatch(Clock clock, QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches `path`, taking the file there now as the one shown; an empty path watches nothing.
    void watch(const QString& path);
    QString path() const { return _path; }

    // Looks at the file now, as a notice of the system's watcher and the settle timer do.
    void check();
    bool isSettling() const { return _rule.isSettling(); }

signals:
    // The file changed and has settled since: the view shows it as it is now.
    void changeSettled();

private:
    void watchFileAgain(const std::optional<FileVersion>& now);

    Clock _clock;
    QString _path;
    FileChangeRule _rule;
    QFileSystemWatcher* _watcher = nullptr;
    // The names the system's watcher is given for the folder and the file (toolkit_path_alias.h).
    ToolkitPathAlias _folderAlias;
    ToolkitPathAlias _fileAlias;
    std::optional<qint64> _watchedInode;  // the file under the name that the system's watcher follows
    QTimer _settleTimer;
};
