#include "document_view/engine/pdf_task_thread.h"

#include <QCoreApplication>

PdfTaskThread::PdfTaskThread()
{
    setObjectName(QStringLiteral("PDF engine"));
}

PdfTaskThread::~PdfTaskThread()
{
    stop({});
}

bool PdfTaskThread::post(Task task)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return false;
        _tasks.push_back(std::move(task));
        if (!isRunning())
            start();
    }
    _wake.notify_one();
    return true;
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
        _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_stopping) {
            std::deque<Task> dropped;
            dropped.swap(_tasks);
            Task last = std::move(_last);
            lock.unlock();
            dropped.clear();
            if (last)
                last();
            return;
        }
        Task task = std::move(_tasks.front());
        _tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // what the task holds is released here, on this thread
        QCoreApplication::sendPostedEvents();
    }
}
