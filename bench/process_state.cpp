#include "process_state.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace process_state {

namespace {
// The fields of /proc/PID/stat after the command name, which is in parentheses and may hold
// spaces: the first is the state, the second the parent, the twelfth and thirteenth the user
// and system CPU time in clock ticks.
QList<QByteArray> statFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of 0, so they are read whole rather than up to atEnd().
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    return text.mid(nameEnd + 2).split(' ');
}
}  // namespace

QList<pid_t> children(pid_t pid)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const pid_t candidate = pid_t(entry.toInt(&isNumber));
        if (!isNumber)
            continue;
        const QList<QByteArray> fields = statFields(candidate);
        if (fields.size() > 1 && fields[1].toInt() == pid)
            found << candidate;
    }
    return found;
}

bool hasEnded(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields[0] == "Z" || fields[0] == "X";
}

double cpuMs(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double reapedChildrenCpuMs(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 15)
        return -1;
    const double ticks = fields[13].toDouble() + fields[14].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double threadsCpuMs(pid_t pid)
{
    // schedstat counts nanoseconds; stat counts clock ticks of 10 ms, too coarse for one action.
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    double ns = 0;
    bool read = false;
    for (const QString& task : tasks) {
        QFile schedstat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        ns += schedstat.readAll().split(' ').value(0).toDouble();
        read = true;
    }
    return read ? ns / 1e6 : cpuMs(pid);
}

QList<ThreadTime> threadTimes(pid_t pid)
{
    QList<ThreadTime> threads;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QString folder = QStringLiteral("/proc/%1/task/%2/").arg(pid).arg(task);
        QFile schedstat(folder + QStringLiteral("schedstat"));
        QFile comm(folder + QStringLiteral("comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        threads << ThreadTime{pid, pid_t(task.toInt()), comm.readAll().trimmed(),
                              schedstat.readAll().split(' ').value(0).toDouble() / 1e6};
    }
    return threads;
}

// A child that ends between the reading of its own time and that of the children waited for
// is counted twice or not at all; the benchmark reads this when its helpers have settled.
double childrenCpuMs()
{
    const pid_t self = ::getpid();
    double total = qMax(0.0, reapedChildrenCpuMs(self));
    for (const pid_t child : children(self))
        total += qMax(0.0, threadsCpuMs(child));
    return total;
}

double ownAndChildrenCpuMs(double ownMs)
{
    return ownMs + childrenCpuMs();
}

}  // namespace process_state
