#pragma once

#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A thread that runs tasks one at a time, in the order they were posted. It starts
// with the first task.
class PdfTaskThread : public QThread {
public:
    using Task = std::function<void()>;

    PdfTaskThread();
    ~PdfTaskThread() override;

    // Queues `task`; false (and the task is dropped) once the thread is stopping.
    bool post(Task task);

    // Drops the tasks that have not started, runs `last` on the thread and waits for the
    // thread to end. Later posts are refused.
    void stop(Task last);

protected:
    void run() override;

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Task> _tasks;
    Task _last;
    bool _stopping = false;
};
