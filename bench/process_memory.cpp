#include "process_memory.h"

#include "process_state.h"

#include <QFile>

qint64 proportionalSetKiB(pid_t pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so they are read whole rather than up to atEnd().
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

ProgramMemory programMemory(pid_t pid)
{
    ProgramMemory memory;
    memory.programKiB = proportionalSetKiB(pid);
    for (const pid_t child : process_state::children(pid)) {
        const qint64 childKiB = proportionalSetKiB(child);
        if (childKiB < 0)
            continue;
        memory.childrenKiB = qMax<qint64>(memory.childrenKiB, 0) + childKiB;
        ++memory.children;
    }
    return memory;
}
