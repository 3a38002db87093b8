/*
 * Runs one child at a time in a process group of its own, so that signals from stop() also reach
 * processes the child started in that group. start() first stops the previous child, isRunning()
 * collects an exit without waiting, and stop() sends SIGTERM before it resorts to SIGKILL.
 */
#include "child_process.h"

#include <QElapsedTimer>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Everything is converted before the fork: the child may only call exec.
std::vector<char*> pointers(std::vector<QByteArray>& storage)
{
    // The entries point into `storage`, which must stay alive and unchanged until execve; the null
    // entry marks the end of the list.
    std::vector<char*> result;
    result.reserve(storage.size() + 1);
    for (QByteArray& entry : storage)
        result.push_back(entry.data());
    result.push_back(nullptr);
    return result;
}

std::vector<QByteArray> local8Bit(const QStringList& list)
{
    std::vector<QByteArray> result;
    for (const QString& entry : list)
        result.push_back(entry.toLocal8Bit());
    return result;
}
}  // namespace

bool ChildProcess::start(const QStringList& command, const QStringList& environment)
{
    stop();
    if (command.isEmpty())
        return false;
    std::vector<QByteArray> argumentStorage = local8Bit(command);
    std::vector<QByteArray> environmentStorage = local8Bit(environment);
    std::vector<char*> arguments = pointers(argumentStorage);
    std::vector<char*> variables = pointers(environmentStorage);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setpgid(0, 0);
        // No PATH search takes place, so the first argument must be a path. A failed execve shows
        // only as exit code 127, as start() returns true regardless.
        execve(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so that the group exists whichever side runs first
    _pid = pid;
    _exited = false;
    return true;
}

bool ChildProcess::isRunning()
{
    if (_pid <= 0 || _exited)
        return false;
    if (waitpid(_pid, nullptr, WNOHANG) == _pid)
        _exited = true;
    return !_exited;
}

void ChildProcess::stop(int graceMs)
{
    if (_pid <= 0)
        return;
    if (!_exited) {
        kill(-_pid, SIGTERM);
        QElapsedTimer waited;
        waited.start();
        while (isRunning() && waited.elapsed() < graceMs)
            usleep(2000);
        if (isRunning()) {
            kill(-_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    _pid = -1;
    _exited = false;
}
