#include "support/test_engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {
PdfEngine* sharedEngine = nullptr;

// Whether a thread of this process with the engine worker's name still exists, where the system
// lists a process's threads.
bool workerThreadExists()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "PDF engine")
            return true;
    }
    return false;
}

void shutDownTestEngine()
{
    if (!sharedEngine)
        return;
    sharedEngine->shutDown();
    // QThread::wait() returns before the finished thread's own thread-local clean-up, which frees
    // its QThreadData, has run. Ending the process right away, the leak check of the sanitized
    // tests can come first and report it, so the worker is waited for until it is really gone.
    const QDeadlineTimer deadline(1000);
    while (workerThreadExists() && !deadline.hasExpired())
        QThread::usleep(200);
}
}  // namespace

PdfEngine& testEngine()
{
    static PdfEngine engine;
    if (!sharedEngine) {
        sharedEngine = &engine;
        if (QCoreApplication::instance())
            qAddPostRoutine(shutDownTestEngine);
    }
    return engine;
}
