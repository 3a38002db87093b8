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
// has settled, and when a version that did not open has stayed (FileChangeRule). Both waits read
// the clock they are given.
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

    // Looks at the file now, as a notice of the system's watcher and the timer of the waits do.
    void check();
    bool isSettling() const { return _rule.isSettling(); }

    // The version that settled last does not open: stayedUnopenable() follows unless the file
    // changes or goes missing within the grace.
    void noteUnopenable();
    bool isUnopenable() const { return _rule.isUnopenable(); }

signals:
    // The file changed and has settled since: the view shows it as it is now.
    void changeSettled();
    // The version that did not open is still the file, FileChangeRule::kUnopenableGraceMs after
    // it last changed.
    void stayedUnopenable();

private:
    void _watchFileAgain(const std::optional<FileVersion>& now);
    void _lookAgainAt(qint64 dueMs, qint64 nowMs, qint64 longestMs);

    Clock _clock;
    QString _path;
    FileChangeRule _rule;
    QFileSystemWatcher* _watcher = nullptr;
    // The names the system's watcher is given for the folder and the file (toolkit_path_alias.h).
    ToolkitPathAlias _folderAlias;
    ToolkitPathAlias _fileAlias;
    std::optional<qint64> _watchedInode;  // the file under the name that the system's watcher follows
    QTimer _lookAgainTimer;               // comes back to look when a wait may be over
};
