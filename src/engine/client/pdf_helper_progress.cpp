/*
 * Reads a process's state and processor time from /proc and judges from successive looks whether
 * it is stuck. `readHelperActivity` fetches the text and `parseProcessStat` takes it apart, so
 * parsing needs no live process. `looksHung` compares each look with the one before.
 */
#include "engine/client/pdf_helper_progress.h"

#include <QFile>
#include <QList>

std::optional<PdfHelperActivity> parseProcessStat(const QByteArray& stat)
{
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // counted from the last parenthesis. After it: state (field 3) ... utime (14), stime (15).
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    // Field 3 sits at index 0, so utime (14) is at 11 and stime (15) at 12, which takes 13
    // entries.
    if (fields.size() < 13 || fields[0].size() != 1)
        return std::nullopt;
    bool userRead = false;
    bool systemRead = false;
    const qint64 user = fields[11].toLongLong(&userRead);
    const qint64 system = fields[12].toLongLong(&systemRead);
    if (!userRead || !systemRead || user < 0 || system < 0)
        return std::nullopt;
    return PdfHelperActivity{fields[0] == "R", user + system};
}

std::optional<PdfHelperActivity> readHelperActivity(pid_t pid)
{
#ifdef __linux__
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseProcessStat(stat.readAll());
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

bool PdfHelperProgressWatch::looksHung(const std::optional<PdfHelperActivity>& activity, qint64 nowMs)
{
    // An unreadable look clears `_cpuTicks`, so the next readable one differs from it and restarts
    // the wait. With a 1000 ms limit, a sleeping helper at 50 ticks seen at 0, 600 and 1000 ms
    // counts as hung at the third look.
    if (!activity || activity->running || activity->cpuTicks != _cpuTicks) {
        _progressMs = nowMs;
        _cpuTicks = activity ? std::optional<qint64>(activity->cpuTicks) : std::nullopt;
        return false;
    }
    return nowMs - _progressMs >= _hungAfterMs;
}
