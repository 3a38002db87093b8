/*
 * Starts a helper process joined to the program by a socket pair, and kills and collects it when
 * its owner is done. `start` spawns a separate executable, while `fork` continues in a copy of
 * this process; both make the pair first, then apply the limits and hand the pid and the program's
 * end to the returned object. From then on `_pid` stands for a child still to be collected, and -1
 * means there is none. Whichever method collects the child resets it, so no pid is waited for or
 * signalled twice.
 */
#include "engine/client/pdf_helper_process.h"

#include "build_settings/build_config.h"
#include "engine/client/pdf_helper_limits.h"
#include "platform/program_side_files.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
constexpr int kHelperSocketDescriptor = 3;

bool makeSocketPair(UniqueFd& ours, UniqueFd& theirs)
{
    int ends[2] = {-1, -1};
#ifdef SOCK_CLOEXEC
    // Close-on-exec is set as the pair is made, leaving no moment in which a program started by
    // another thread could inherit the ends.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
#else
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return false;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#endif
    ours.reset(ends[0]);
    theirs.reset(ends[1]);
    // The helper's end must not already be descriptor 3: the copy made there would keep
    // close-on-exec and not reach the helper.
    if (theirs.get() == kHelperSocketDescriptor)
        theirs.reset(::fcntl(theirs.get(), F_DUPFD_CLOEXEC, kHelperSocketDescriptor + 1));
    // Only the program's end becomes non-blocking. The flag belongs to one end of the pair, so the
    // helper's reads and writes still block.
    const int flags = ::fcntl(ours.get(), F_GETFL);
    return theirs.isValid() && flags >= 0 && ::fcntl(ours.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}
}  // namespace

QString PdfHelperProcess::executablePath()
{
    return programSideFile(build_config::kEngineHelperFile, build_config::kBuildTreeModuleDir,
                           build_config::kInstalledHelperDir);
}

std::optional<PdfHelperProcess> PdfHelperProcess::fork(int (*serve)(int socketDescriptor))
{
    UniqueFd ours;
    UniqueFd theirs;
    if (!makeSocketPair(ours, theirs))
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        // The child gives up its copy of the program's end, since holding it would hide the
        // program's hanging up. `_exit` skips the exit handlers and stream buffers copied from the
        // parent.
        ours.reset();
        ::_exit(serve(theirs.release()));
    }
    applyHelperLimits(pid, PdfHelperLimits::forThisMachine());
    return PdfHelperProcess(pid, std::move(ours));
}

std::optional<PdfHelperProcess> PdfHelperProcess::start(const QString& executable, const QByteArrayList& environment,
                                                        QString& error)
{
    UniqueFd ours;
    UniqueFd theirs;
    if (executable.isEmpty()) {
        error = QStringLiteral("the helper program orvalis-pdf-helper was not found");
        return std::nullopt;
    }
    if (!makeSocketPair(ours, theirs)) {
        error =
            QStringLiteral("no socket for the helper program: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    std::vector<char*> variables;
    for (char** variable = environ; variable && *variable; ++variable)
        variables.push_back(*variable);
    // The entries are pointed to, not copied, so `added` must stay alive and unchanged until
    // posix_spawn returns.
    QByteArrayList added = environment;
    for (QByteArray& variable : added)
        variables.push_back(variable.data());
    variables.push_back(nullptr);

    const QByteArray program = QFile::encodeName(executable);
    char serve[] = "--serve";
    char* arguments[] = {const_cast<char*>(program.constData()), serve, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made at descriptor 3 does not carry close-on-exec, so it alone of the pair survives
    // into the helper program.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kHelperSocketDescriptor);
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, hence `strerror(failed)`
    // below.
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, variables.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = QStringLiteral("the helper program %1 could not be started: %2")
                    .arg(executable, QString::fromLocal8Bit(std::strerror(failed)));
        return std::nullopt;
    }
    applyHelperLimits(pid, PdfHelperLimits::forThisMachine());
    return PdfHelperProcess(pid, std::move(ours));
}

PdfHelperProcess::PdfHelperProcess(PdfHelperProcess&& other) noexcept
    : _pid(std::exchange(other._pid, -1)),
      _socket(std::move(other._socket))
{}

PdfHelperProcess& PdfHelperProcess::operator=(PdfHelperProcess&& other) noexcept
{
    // The process held so far is ended before its pid is overwritten, or nothing could collect it
    // any more. Assigning an object to itself must not kill its own process.
    if (this != &other) {
        end();
        _pid = std::exchange(other._pid, -1);
        _socket = std::move(other._socket);
    }
    return *this;
}

PdfHelperProcess::~PdfHelperProcess()
{
    end();
}

bool PdfHelperProcess::exitedUnableToStart(int waitMs)
{
    if (_pid <= 0)
        return false;
    // Looks about once a millisecond; a `waitMs` of 0 looks once without sleeping.
    for (int waited = 0;; ++waited) {
        int status = 0;
        const pid_t ended = ::waitpid(_pid, &status, WNOHANG);
        if (ended == _pid) {
            // Once collected, the pid may be given to an unrelated process, so it is forgotten
            // before the status is judged. A second call therefore returns false, even after a
            // first that returned true.
            _pid = -1;
            if (!WIFEXITED(status))
                return false;
            const int code = WEXITSTATUS(status);
            return code == 2 || code == 3 || code == 126 || code == 127;
        }
        if ((ended < 0 && errno != EINTR) || waited >= waitMs)
            return false;
        ::usleep(1000);
    }
}

void PdfHelperProcess::end()
{
    _socket.reset();
    // The guard matters: kill with -1 would signal every process the program may signal, and with
    // 0 its own process group.
    if (_pid <= 0)
        return;
    ::kill(_pid, SIGKILL);
    while (::waitpid(_pid, nullptr, 0) < 0 && errno == EINTR) {}
    _pid = -1;
}
