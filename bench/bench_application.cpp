/*
 * While an observer is set, wraps Qt's delivery of UI-thread events between two readings of wall
 * time, thread CPU time and process CPU time, and hands the observer the differences.
 */
#include "bench_application.h"

#include <QThread>
#include <ctime>

BenchApplication::BenchApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    _clock.start();
}

qint64 BenchApplication::threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 BenchApplication::processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    // Other threads pass straight through, so that _depth is changed by the UI thread alone.
    if (!_observer || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);

    DeliveredEvent delivered;
    delivered.receiver = receiver;
    delivered.type = event->type();
    delivered.depth = _depth;
    const qint64 startNs = nowNs();
    const qint64 startCpuNs = threadCpuNs();
    const qint64 startProcessCpuNs = processCpuNs();
    ++_depth;
    const bool handled = QApplication::notify(receiver, event);
    --_depth;
    delivered.endNs = nowNs();
    delivered.wallNs = delivered.endNs - startNs;
    delivered.cpuNs = threadCpuNs() - startCpuNs;
    delivered.processCpuNs = processCpuNs() - startProcessCpuNs;
    // Reported after the delivery, so a nested event reaches the observer before the one that
    // caused it.
    _observer->delivered(delivered);
    return handled;
}
