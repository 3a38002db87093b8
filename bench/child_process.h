#pragma once

#include <QStringList>
#include <sys/types.h>

// A program started in a process group of its own, so that it and whatever it starts end
// together. Stopped when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // `environment` holds NAME=value entries, the whole environment of the program.
    bool start(const QStringList& command, const QStringList& environment);
    pid_t pid() const { return _pid; }
    bool isRunning();
    // Asks the group to end, then ends it after `graceMs`.
    void stop(int graceMs = 300);

private:
    pid_t _pid = -1;
    bool _exited = false;
};
