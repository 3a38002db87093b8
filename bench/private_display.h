#pragma once

#include "child_process.h"

#include <QSize>
#include <QString>
#include <QStringList>

typedef struct _XDisplay Display;  // NOLINT(bugprone-reserved-identifier): Xlib names it so

// An X server of its own (Xvfb), so that programs can be started in real windows and their
// screen read back without touching the user's display.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay();

    static bool isAvailable();  // Xvfb is installed
    bool start(QSize screen);
    bool isStarted() const { return _connection != nullptr; }
    QString name() const { return _name; }
    QSize screenSize() const { return _screen; }
    Display* connection() const { return _connection; }
    // The environment for programs started on this display: the benchmark's own, with the
    // display, the X11 platform and a private runtime folder.
    QStringList environment(const QString& runtimeFolder) const;

private:
    bool tryDisplay(int number);

    ChildProcess _server;
    Display* _connection = nullptr;
    QString _name;
    QSize _screen;
};
