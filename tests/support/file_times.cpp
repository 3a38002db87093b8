/*
 * Rewrites a file and puts its old access and modification times back, once a new status-change
 * time is sure to differ from the old one. The first stat gives both the stamp to wait past and
 * the times to restore, so it has to come before the file is truncated.
 */
#include "support/file_times.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

#ifdef __APPLE__
const struct timespec& statusChangeOf(const struct stat& status)
{
    return status.st_ctimespec;
}
const struct timespec& accessOf(const struct stat& status)
{
    return status.st_atimespec;
}
const struct timespec& modificationOf(const struct stat& status)
{
    return status.st_mtimespec;
}
constexpr clockid_t kFileClock = CLOCK_REALTIME;
#else
const struct timespec& statusChangeOf(const struct stat& status)
{
    return status.st_ctim;
}
const struct timespec& accessOf(const struct stat& status)
{
    return status.st_atim;
}
const struct timespec& modificationOf(const struct stat& status)
{
    return status.st_mtim;
}
// Waiting on the precise clock could end too early, while the coarse one still shows the old
// stamp.
constexpr clockid_t kFileClock = CLOCK_REALTIME_COARSE;
#endif

bool isLater(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

bool waitForTheFileClockToPass(const struct timespec& stamp)
{
    // Gives up after two seconds, for example when the stamp lies far in the future.
    const QDeadlineTimer deadline(2000);
    struct timespec now {};
    while (::clock_gettime(kFileClock, &now) == 0 && !isLater(now, stamp)) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace

bool rewriteKeepingTimes(const QString& path, const QByteArray& contents)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0 || !waitForTheFileClockToPass(statusChangeOf(before)))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return false;
    // Closing writes out what is still buffered; if that happened after utimensat(), the
    // modification time would move again.
    file.close();
    const struct timespec times[2] = {accessOf(before), modificationOf(before)};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}
