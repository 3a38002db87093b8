#pragma once

#include "platform/unique_fd.h"

#include <QByteArrayList>
#include <QString>
#include <optional>
#include <sys/types.h>

// The engine's helper program as a running process: started with one end of a local socket as
// its descriptor 3, the other end kept here. Ending it never waits for what it is doing.
class PdfHelperProcess {
public:
    // Where the helper program is: the build tree's module folder for programs inside the build
    // tree, otherwise the folder installed beside the program. Empty when it cannot be told.
    static QString executablePath();

    // Starts `executable` with the program's environment and `environment` ("NAME=value"
    // entries) added. Nullopt, with `error` set, when it cannot be started.
    static std::optional<PdfHelperProcess> start(const QString& executable, const QByteArrayList& environment,
                                                 QString& error);
    // Forks this process into a helper that runs `serve` with its end of the socket and ends
    // with what it returns; nullopt when it cannot. Only while the program has a single thread
    // and has not started the toolkit (the start of main): the helper then needs no program
    // of its own to load, link and start.
    static std::optional<PdfHelperProcess> fork(int (*serve)(int socketDescriptor));

    PdfHelperProcess(PdfHelperProcess&& other) noexcept;
    PdfHelperProcess& operator=(PdfHelperProcess&& other) noexcept;
    ~PdfHelperProcess();

    pid_t processId() const { return _pid; }
    // The program's end of the socket, non-blocking; taken over by the caller.
    UniqueFd takeSocket() { return std::move(_socket); }
    // Kills the process at once and collects it.
    void end();
    // Whether the process has ended by exiting as a helper that could not start does: the
    // helper program's own 2 (not started by the program) or 3 (no lock-down to be had), or the
    // system's 126 or 127 (the program or a library it needs could not be loaded). Waits up to
    // `waitMs` for it to end, and collects it once it has. A crash, an abort or a kill is not
    // such an end, nor is the exit of a sanitized build that reports a crash.
    bool exitedUnableToStart(int waitMs);

private:
    PdfHelperProcess(pid_t pid, UniqueFd socket) : _pid(pid), _socket(std::move(socket)) {}
    pid_t _pid = -1;
    UniqueFd _socket;
};
