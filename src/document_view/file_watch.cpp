/*
 * Turns notices from the system's file watcher into two signals. Each notice and each expiry of
 * the timer leads to check(), which reads the file's version, renews the watch on the file where
 * needed and asks the rule for a verdict; the verdict decides whether a signal goes out and
 * whether the timer runs. watch() has to come first, since check() does nothing without a watcher.
 */
#include "document_view/file_watch.h"

#include "platform/native_path.h"
#include "platform/ui_thread.h"

#include <QFileSystemWatcher>

FileWatch::FileWatch(Clock clock, QObject* parent) : QObject(parent), _clock(std::move(clock))
{
    _lookAgainTimer.setSingleShot(true);
    connect(&_lookAgainTimer, &QTimer::timeout, this, &FileWatch::check);
}

FileWatch::~FileWatch() = default;

void FileWatch::watch(const QString& path)
{
    Q_ASSERT(isOnUiThread());
    _lookAgainTimer.stop();
    delete _watcher;
    _watcher = nullptr;
    _path = path;
    _watchedInode.reset();
    _fileAlias = ToolkitPathAlias();
    _folderAlias = ToolkitPathAlias();
    const std::optional<FileVersion> shown = FileVersion::ofPath(path);
    _rule = FileChangeRule(shown);
    if (path.isEmpty())
        return;
    _watcher = new QFileSystemWatcher(this);
    connect(_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::check);
    connect(_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::check);
    // The folder shows a file renamed over this one, or one that comes back after a delete.
    const QString absolute = absoluteNativePath(path);
    // Takes what precedes the last slash: /a/b.pdf gives /a, and the minimum length of 1 makes
    // /b.pdf give / instead of an empty path.
    _folderAlias = ToolkitPathAlias(absolute.left(qMax<qsizetype>(1, absolute.lastIndexOf(QLatin1Char('/')))));
    if (!_folderAlias.path().isEmpty())
        _watcher->addPath(_folderAlias.path());
    _watchFileAgain(shown);
}

// The system's watcher follows a file, not a name: once the file is replaced or deleted, the file
// now under the name is watched instead.
void FileWatch::_watchFileAgain(const std::optional<FileVersion>& now)
{
    const std::optional<qint64> inode = now ? std::optional<qint64>(now->inode) : std::nullopt;
    // QFileSystemWatcher drops a deleted or renamed file from its list by itself, so the list is
    // asked each time.
    const bool watched = !_fileAlias.path().isEmpty() && _watcher->files().contains(_fileAlias.path());
    if (watched && inode == _watchedInode)
        return;
    // The path is still listed but the inode differs, so the watch belongs to the replaced file.
    // It has to go first, as addPath does not add a path that is already watched.
    if (watched)
        _watcher->removePath(_fileAlias.path());
    _fileAlias = ToolkitPathAlias();
    if (now)
        _fileAlias = ToolkitPathAlias(_path);
    _watchedInode = now && !_fileAlias.path().isEmpty() && _watcher->addPath(_fileAlias.path()) ? inode : std::nullopt;
}

void FileWatch::check()
{
    Q_ASSERT(isOnUiThread());
    if (!_watcher)
        return;
    const std::optional<FileVersion> version = FileVersion::ofPath(_path);
    _watchFileAgain(version);
    const qint64 now = _clock();
    switch (_rule.look(version, now)) {
    case FileChangeRule::Verdict::Unchanged:
        if (_rule.isUnopenable())
            _lookAgainAt(_rule.unopenableDueMs(), now, FileChangeRule::kUnopenableGraceMs);
        else
            _lookAgainTimer.stop();
        break;
    case FileChangeRule::Verdict::Settling:
        _lookAgainAt(_rule.settleDueMs(), now, FileChangeRule::kSettleMs);
        break;
    case FileChangeRule::Verdict::Settled:
        // The timer stops before the signal goes out: a slot may call noteUnopenable(), which
        // starts it again for the grace, and a later stop would cancel that wait.
        _lookAgainTimer.stop();
        emit changeSettled();
        break;
    case FileChangeRule::Verdict::StayedUnopenable:
        _lookAgainTimer.stop();
        emit stayedUnopenable();
        break;
    }
}

void FileWatch::noteUnopenable()
{
    Q_ASSERT(isOnUiThread());
    _rule.markUnopenable();
    // Looking at once starts the timer for the grace, or picks up a change made in the meantime.
    check();
}

// The wait is judged on the clock; the timer only comes back to look.
void FileWatch::_lookAgainAt(qint64 dueMs, qint64 nowMs, qint64 longestMs)
{
    // The lower bound turns a due time already past into a wait of 1 ms. The upper one limits the
    // wait if the clock went backwards: due at 1300 with the clock at 200 waits 300 ms, not 1100.
    _lookAgainTimer.start(static_cast<int>(qBound<qint64>(1, dueMs - nowMs, longestMs)));
}
