#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>

// A private desktop for one end-to-end program: its own X server (Xvfb, no window
// manager) and its own session bus, so that programs running side by side never share a
// keyboard focus, a pointer position or a clipboard. Starting it points this process's
// environment at them, so it must happen before the QApplication is made.
class DesktopSession {
public:
    static constexpr QSize kScreenSize{1600, 1000};

    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool start(QString* error);

    QString display() const { return _display; }
    // The environment for programs started on the desktop this process runs on.
    static QProcessEnvironment programEnvironment();

private:
    bool startXServer(QString* error);
    bool startSessionBus(QString* error);

    QString _runtimeDir;
    QString _display;
    QString _busAddress;
    long _xServerPid = 0;
    long _busPid = 0;
};

// Runs the Qt Test object `TestObject` on a fresh DesktopSession, with a QApplication on
// that desktop's X server (the tests grab its windows and read its clipboard).
#define ORVALIS_E2E_MAIN(TestObject)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        DesktopSession desktop;                                                                                        \
        QString error;                                                                                                 \
        if (!desktop.start(&error)) {                                                                                  \
            qCritical("Cannot start the test desktop: %s", qPrintable(error));                                         \
            return 1;                                                                                                  \
        }                                                                                                              \
        QApplication application(argc, argv);                                                                          \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
