/*
 * Builds a throwaway desktop from an Xvfb server, a D-Bus session bus and a temporary runtime
 * folder, and points this process's environment at them. start() runs the steps in a fixed order,
 * since the bus hands its environment to the services it starts. Both servers are forked with the
 * write end of a pipe and report their display number or address as one line on it, which is also
 * the sign that they are ready. The destructor ends whatever was started, including after a
 * start() that failed halfway.
 */
#include "desktop_session.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 15000;

// Starts `argv` with `keepFd` left open in the child; the child ends with this process.
pid_t spawn(const QList<QByteArray>& argv, int keepFd)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Without this, a test process that crashes before its destructor runs would leave the servers
    // behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);  // both servers talk a lot about nothing that matters here
    // The pipes are made close-on-exec, so clearing the flag here lets just this descriptor
    // survive execvp().
    if (keepFd >= 0)
        fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> args;
    for (const QByteArray& arg : argv)
        args.push_back(const_cast<char*>(arg.constData()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp() fails. Ending the child closes its end of the pipe, so readLine()
    // in the parent sees the end of input and the start is reported as failed.
    _exit(127);
}

// The first line written into `fd` within the start time-out, without its line break.
QByteArray readLine(int fd)
{
    QByteArray line;
    pollfd poller{fd, POLLIN, 0};
    // The time-out applies to each wait for more data, not to the whole line.
    while (!line.contains('\n') && poll(&poller, 1, kStartTimeoutMs) > 0) {
        char buffer[256];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, count);
    }
    // "99\n" gives "99". Input that ends or stalls before a line break gives an empty array, which
    // the callers treat as a failed start.
    return line.contains('\n') ? line.left(line.indexOf('\n')) : QByteArray();
}

// Waits for the process to end, so no zombie remains, and sets `pid` to 0 so that a second call
// does nothing. The check also keeps out the -1 of a failed fork, which kill() would take as
// "every process".
void stop(long& pid)
{
    if (pid <= 0)
        return;
    kill(static_cast<pid_t>(pid), SIGTERM);
    waitpid(static_cast<pid_t>(pid), nullptr, 0);
    pid = 0;
}

}  // namespace

// The bus goes before the display its services use, and the folder goes last, when both servers
// have ended.
DesktopSession::~DesktopSession()
{
    stop(_busPid);
    stop(_xServerPid);
    if (!_runtimeDir.isEmpty())
        QDir(_runtimeDir).removeRecursively();
}

bool DesktopSession::start(QString* error)
{
    // mkdtemp() replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvalis-e2e-XXXXXX";
    if (!mkdtemp(pattern)) {
        *error = QStringLiteral("no temporary folder: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    _runtimeDir = QString::fromLocal8Bit(pattern);
    if (!startXServer(error))
        return false;
    // The bus passes its environment on to the services it starts: the accessibility bus
    // must find this desktop's display and put its socket in this desktop's folder.
    qputenv("DISPLAY", _display.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", _runtimeDir.toLocal8Bit());
    if (!startSessionBus(error))
        return false;
    // From here on sessionBus() and the programs started from this process reach the private bus.
    // Qt reads these variables when it connects, so they must be set before its first use of the
    // session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", _busAddress.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    qunsetenv("WAYLAND_DISPLAY");
    return true;
}

bool DesktopSession::startXServer(QString* error)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray screen =
        QByteArray::number(kScreenSize.width()) + 'x' + QByteArray::number(kScreenSize.height()) + "x24";
    // With -displayfd the server picks a free display number itself and writes it to the pipe, so
    // desktops running side by side do not compete for one. A reported "99" becomes the display
    // ":99".
    _xServerPid = spawn(
        {"Xvfb", "-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        pipeFds[1]);
    // The parent's copy must be closed: while it is open, a server that dies early would not
    // produce an end of input, and readLine() would wait for its full time-out.
    close(pipeFds[1]);
    const QByteArray number = readLine(pipeFds[0]);
    close(pipeFds[0]);
    if (_xServerPid <= 0 || number.isEmpty()) {
        *error = QStringLiteral("Xvfb did not start (is the package xvfb installed?)");
        return false;
    }
    _display = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

bool DesktopSession::startSessionBus(QString* error)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe");
        return false;
    }
    // --nofork keeps the daemon in the forked process, so _busPid is the one that stop() has to
    // end.
    _busPid = spawn(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + QByteArray::number(pipeFds[1])},
        pipeFds[1]);
    close(pipeFds[1]);
    const QByteArray address = readLine(pipeFds[0]);
    close(pipeFds[0]);
    if (_busPid <= 0 || address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon did not start (is the package dbus installed?)");
        return false;
    }
    _busAddress = QString::fromLatin1(address);
    return true;
}

// Starts from this process's environment, so after start() it carries the private display and bus.
// The removed variables would let the host's theme, scaling or platform choice change how programs
// look and behave.
QProcessEnvironment DesktopSession::programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "GTK_THEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_STYLE_OVERRIDE", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}
