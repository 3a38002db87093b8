/*
 * Blocks the caller in a nested event loop that ends when afterTask() finds the condition true or
 * the limit timer fires.
 */
#include "task_wait.h"

#include <QEventLoop>
#include <QTimer>

bool TaskWait::until(const std::function<bool()>& done, int limitMs, int pollMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    QTimer poll;
    if (pollMs > 0)
        poll.start(pollMs);  // each timeout is a task, after which the condition is checked
    _loop = &loop;
    _done = done;
    loop.exec();
    _loop = nullptr;
    _done = nullptr;
    // The loop ends the same way on success and on timeout, so the condition is asked once more.
    return done();
}

void TaskWait::idle(int ms)
{
    until([] { return false; }, ms);
}

void TaskWait::afterTask()
{
    if (_loop && _done && _done())
        _loop->quit();
}
