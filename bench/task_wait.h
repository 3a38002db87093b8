#pragma once

#include <functional>

class QEventLoop;

// Runs the UI thread's event loop until a condition holds or a time limit passes. The condition
// is checked after every task: the owner, which sees every delivered event, calls afterTask().
class TaskWait {
public:
    // Whether `done` holds at the end; true at once when it already does. A condition that
    // another thread makes true brings no task to the UI thread: `pollMs` > 0 checks it that
    // often besides.
    bool until(const std::function<bool()>& done, int limitMs, int pollMs = 0);
    void idle(int ms);
    void afterTask();
    bool isWaiting() const { return _loop != nullptr; }

private:
    QEventLoop* _loop = nullptr;
    std::function<bool()> _done;
};
