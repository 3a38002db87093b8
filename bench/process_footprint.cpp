#include "process_footprint.h"

#include <QFile>
#include <dirent.h>
#include <unistd.h>

namespace {
// Files under /proc report a size of 0, so they are read whole rather than up to atEnd().
QByteArray procFile(pid_t pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 kibField(const QByteArray& rollup, const QByteArray& field)
{
    for (const QByteArray& line : rollup.split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The directory's own descriptor, open while it is read, is not counted when `pid` is this
// process: it is closed again at once.
int openFileCount(pid_t pid)
{
    const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit();
    DIR* directory = ::opendir(folder.constData());
    if (!directory)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(directory))
        if (entry->d_name[0] != '.')
            ++count;
    const bool own = pid == ::getpid();
    ::closedir(directory);
    return own ? count - 1 : count;
}

int memfdMappingCount(const QByteArray& maps)
{
    int count = 0;
    for (const QByteArray& line : maps.split('\n'))
        if (line.contains("/memfd:"))
            ++count;
    return count;
}
}  // namespace

ProcessFootprint processFootprint(pid_t pid)
{
    ProcessFootprint footprint;
    const QByteArray rollup = procFile(pid, "smaps_rollup");
    if (rollup.isEmpty())
        return footprint;
    footprint.pssKiB = kibField(rollup, "Pss:");
    footprint.rssKiB = kibField(rollup, "Rss:");
    footprint.anonymousKiB = kibField(rollup, "Anonymous:");
    footprint.openFiles = openFileCount(pid);
    footprint.sharedBlocks = memfdMappingCount(procFile(pid, "maps"));
    return footprint;
}
