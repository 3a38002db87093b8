#include "task_wait.h"

#include <QEventLoop>
#include <QTimer>

bool TaskWait::until(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    _loop = &loop;
    _done = done;
    loop.exec();
    _loop = nullptr;
    _done = nullptr;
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
