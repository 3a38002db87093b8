#pragma once

#include <functional>

class QEventLoop;

// Runs the UI thread's event loop until a condition holds or a time limit passes. The condition
// is checked after every task: the owner, which sees every delivered event, calls afterTask().
class TaskWait {
public:
    // Whether `done` holds at the end; true at once when it already does.
    bool until(const std::function<bool()>& done, int limitMs);
    void idle(int ms);
    void afterTask();
    bool isWaiting() const { return _loop != nullptr; }

private:
    QEventLoop* _loop = nullptr;
    std::function<bool()> _done;
};
