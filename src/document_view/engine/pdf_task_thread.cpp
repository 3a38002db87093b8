/*
 * Runs posted closures on one thread, which sleeps on a condition variable until a task waits or a
 * stop is asked for. The queues, one per priority, the stop flag and the closing task are shared
 * between threads under one mutex. The loop takes a task under that mutex but runs it with the
 * mutex released, so a running task can itself post or ask whether something more urgent waits.
 */
#include "document_view/engine/pdf_task_thread.h"

#include <QCoreApplication>
#include <algorithm>

PdfTaskThread::PdfTaskThread()
{
    setObjectName(QStringLiteral("PDF engine"));
}

PdfTaskThread::~PdfTaskThread()
{
    // A QThread must not be destroyed while it runs; after an earlier stop() this call returns at
    // once.
    stop({});
}

bool PdfTaskThread::post(Task task, PdfRequestPriority priority)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return false;
        _tasks[static_cast<size_t>(priority)].push_back(std::move(task));
        if (!isRunning())
            start();
    }
    _wake.notify_one();
    return true;
}

bool PdfTaskThread::isMoreUrgentWaiting(PdfRequestPriority priority)
{
    std::lock_guard lock(_mutex);
    return hasTasksOfTheFirstKinds(static_cast<size_t>(priority));
}

void PdfTaskThread::stop(Task last)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        _stopping = true;
        _last = std::move(last);
    }
    _wake.notify_one();
    wait();
}

void PdfTaskThread::run()
{
    for (;;) {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _stopping || hasTasks(); });
        if (_stopping) {
            std::array<std::deque<Task>, kPdfRequestPriorityCount> dropped;
            dropped.swap(_tasks);
            Task last = std::move(_last);
            // The dropped tasks are destroyed unlocked: what they hold may call back into this
            // object, and the mutex is not recursive.
            lock.unlock();
            for (std::deque<Task>& tasks : dropped)
                tasks.clear();
            if (last)
                last();
            return;
        }
        Task task = takeNext();
        lock.unlock();
        task();
        task = nullptr;  // what the task holds is released here, on this thread
        // This thread runs no event loop, so events posted to objects living on it are delivered
        // here, between tasks.
        QCoreApplication::sendPostedEvents();
    }
}

bool PdfTaskThread::hasTasks() const
{
    return hasTasksOfTheFirstKinds(_tasks.size());
}

bool PdfTaskThread::hasTasksOfTheFirstKinds(size_t kinds) const
{
    // Only the queues before index `kinds` are looked at: a priority of value 2 checks queues 0
    // and 1, and value 0 checks none.
    const auto end = _tasks.cbegin() + static_cast<std::ptrdiff_t>(kinds);
    return std::any_of(_tasks.cbegin(), end, [](const std::deque<Task>& tasks) { return !tasks.empty(); });
}

PdfTaskThread::Task PdfTaskThread::takeNext()
{
    for (std::deque<Task>& tasks : _tasks) {
        if (!tasks.empty()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            return task;
        }
    }
    return {};
}
