/*
 * Runs an Xvfb server on a free display number and holds one Xlib connection to it. start() walks
 * the candidate numbers and tryDisplay() launches a server on each free one until a connection
 * opens. That connection marks the display as started, and environment() needs the name stored
 * with it.
 */
#include "private_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {
constexpr int kFirstNumber = 90;
constexpr int kNumbers = 60;
constexpr int kStartLimitMs = 5000;

bool isTaken(int number)
{
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
           || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}
}  // namespace

PrivateDisplay::~PrivateDisplay()
{
    // Closed while the server still runs, because Xlib by default ends the whole program when a
    // connection breaks.
    if (_connection)
        XCloseDisplay(_connection);
    _server.stop();
}

bool PrivateDisplay::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool PrivateDisplay::start(QSize screen)
{
    _screen = screen;
    // Another run may pick the same free number at the same moment; the loser tries the next.
    const int offset = int(getpid() % kNumbers);
    for (int i = 0; i < kNumbers && !_connection; ++i) {
        // Wraps within 90 to 149: pid 1234 gives offset 34, so the search runs from 124 to 149,
        // then from 90 to 123.
        const int number = kFirstNumber + (offset + i) % kNumbers;
        if (!isTaken(number))
            tryDisplay(number);
    }
    return _connection != nullptr;
}

bool PrivateDisplay::tryDisplay(int number)
{
    const QString name = QStringLiteral(":%1").arg(number);
    const QString geometry = QStringLiteral("%1x%2x24").arg(_screen.width()).arg(_screen.height());
    const QStringList command{QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                              name,
                              QStringLiteral("-screen"),
                              QStringLiteral("0"),
                              geometry,
                              QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")};
    if (!_server.start(command, QProcessEnvironment::systemEnvironment().toStringList()))
        return false;
    const QByteArray display = name.toLatin1();
    QElapsedTimer waited;
    waited.start();
    // The server is ready once a connection opens, so this polls; a server that exits early ends
    // the wait before the 5 seconds are up.
    while (_server.isRunning() && waited.elapsed() < kStartLimitMs) {
        if ((_connection = XOpenDisplay(display.constData()))) {
            _name = name;
            return true;
        }
        usleep(20000);
    }
    _server.stop();
    return false;
}

QStringList PrivateDisplay::environment(const QString& runtimeFolder) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), _name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // Otherwise a program that prefers Wayland could still open on the user's desktop.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment.toStringList();
}
