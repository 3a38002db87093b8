#pragma once

#include "document_view/engine/pdf_request_priority.h"

#include <QThread>
#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A thread that runs tasks one at a time: of the tasks waiting, the first posted of the most
// urgent kind. It starts with the first task.
class PdfTaskThread : public QThread {
public:
    using Task = std::function<void()>;

    PdfTaskThread();
    ~PdfTaskThread() override;

    // Queues `task`; false (and the task is dropped) once the thread is stopping.
    bool post(Task task, PdfRequestPriority priority = PdfRequestPriority::Visible);

    // Whether a task more urgent than `priority` is waiting: a long task of that kind asks,
    // to end early and let it run.
    bool isMoreUrgentWaiting(PdfRequestPriority priority);

    // Drops the tasks that have not started, runs `last` on the thread and waits for the
    // thread to end. Later posts are refused.
    void stop(Task last);

protected:
    void run() override;

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool hasTasks() const;
    // Whether tasks wait of the `kinds` most urgent kinds; called with the mutex held.
    bool hasTasksOfTheFirstKinds(size_t kinds) const;
    Task takeNext();

    std::array<std::deque<Task>, kPdfRequestPriorityCount> _tasks;
    Task _last;
    bool _stopping = false;
};
