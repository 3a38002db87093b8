#pragma once

#include <QThread>
#include <memory>

// Connects to the desktop's session bus on a thread of its own, at once. On Linux desktops the
// toolkit builds its accessibility bridge at the first accessibility query (the first widget
// given an accessible name), and the bridge connects to that bus on the UI thread and waits
// there: for a moment in a desktop session, for a whole process start where the bus has to
// be launched. Started early, the connection is made while the window is being built, and
// the bridge finds it made or under way.
//
// Does nothing where the toolkit's accessibility does not use the session bus. Waits for the
// thread when destroyed, which must happen before the application object goes.
class EarlySessionBusConnection {
public:
    EarlySessionBusConnection();
    ~EarlySessionBusConnection();
    EarlySessionBusConnection(const EarlySessionBusConnection&) = delete;
    EarlySessionBusConnection& operator=(const EarlySessionBusConnection&) = delete;

    // Whether a connection was started here.
    bool started() const { return _thread != nullptr; }

private:
    std::unique_ptr<QThread> _thread;
};
