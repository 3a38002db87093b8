/*
 * Starts one session-bus connection on a worker thread when the platform is xcb or Wayland, and
 * joins it on destruction; otherwise the thread pointer stays null.
 */
#include "platform/session_bus_connection.h"

#include <QGuiApplication>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <QDBusConnection>

namespace {
bool accessibilityUsesSessionBus()
{
    // Empty before a QGuiApplication exists, so constructing the object that early would start
    // nothing.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}
}  // namespace

EarlySessionBusConnection::EarlySessionBusConnection()
{
    if (!accessibilityUsesSessionBus())
        return;
    _thread.reset(QThread::create([] { QDBusConnection::sessionBus(); }));
    _thread->setObjectName(QStringLiteral("Session bus"));
    _thread->start();
}
#else
EarlySessionBusConnection::EarlySessionBusConnection() = default;
#endif

EarlySessionBusConnection::~EarlySessionBusConnection()
{
    if (_thread)
        _thread->wait();
}
