#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// A private Wayland desktop: a headless Weston compositor (software rendering, Weston's
// desktop shell, no XWayland) listening on a socket in a runtime folder of its own, and
// screenshots of its screen taken with weston-screenshooter. Programs started in
// programEnvironment() have no X display to fall back to, so a window on this screen is a
// native Wayland window.
class WestonDesktop {
public:
    static constexpr QSize kScreenSize{1600, 1000};

    // Whether Weston and its screenshot tool are installed; when not, `missing` names what is
    // missing.
    static bool isInstalled(QString* missing);

    WestonDesktop() = default;
    ~WestonDesktop();
    WestonDesktop(const WestonDesktop&) = delete;
    WestonDesktop& operator=(const WestonDesktop&) = delete;

    // Starts the compositor and waits until it listens on its socket.
    bool start(QString* error);
    // This environment without anything that reaches an X server, another Wayland
    // compositor or the desktop's session bus, and with this compositor's socket.
    QProcessEnvironment programEnvironment() const;
    // The whole screen as it is now; a null image, with the reason in `error`, when the
    // screenshot fails.
    QImage screenshot(QString* error) const;
    // What the compositor wrote to its log so far.
    QString log() const;

private:
    QTemporaryDir _runtimeDir;
    QProcess _compositor;
};
