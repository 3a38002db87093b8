/*
 * Runs a headless Weston compositor for Wayland tests and takes pictures of its screen. start()
 * prepares the runtime folder, launches the compositor and returns once its socket file exists;
 * programs that are to show up on it need programEnvironment(), which names that folder and
 * socket. screenshot() runs a separate client with the same environment and so works only after
 * start() has succeeded.
 */
#include "weston_desktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kScreenshotTimeoutMs = 15000;
const QString kSocketName = QStringLiteral("wayland-orvalis");
const QString kCompositor = QStringLiteral("weston");
const QString kScreenshooter = QStringLiteral("weston-screenshooter");

}  // namespace

// `missing` gets the first tool not found, the compositor being looked up before the
// screenshooter, and stays untouched when both are there. It must not be null.
bool WestonDesktop::isInstalled(QString* missing)
{
    for (const QString& tool : {kCompositor, kScreenshooter}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            *missing = tool;
            return false;
        }
    }
    return true;
}

WestonDesktop::~WestonDesktop()
{
    // Covers a compositor that was never started as well as one that has ended.
    if (_compositor.state() == QProcess::NotRunning)
        return;
    // Weston's own clients (the shell's panel and background, the on-screen keyboard) end
    // when their compositor does.
    _compositor.terminate();
    if (!_compositor.waitForFinished(5000)) {
        _compositor.kill();
        _compositor.waitForFinished(5000);
    }
}

bool WestonDesktop::start(QString* error)
{
    if (!_runtimeDir.isValid()) {
        *error = QStringLiteral("no runtime folder: ") + _runtimeDir.errorString();
        return false;
    }
    // Wayland clients and Weston want the runtime folder to be their user's alone; a
    // temporary folder is made that way already, which this makes sure of.
    QFile::setPermissions(_runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment = programEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));  // else Weston would nest in it
    _compositor.setProcessEnvironment(environment);
    _compositor.setProcessChannelMode(QProcess::MergedChannels);
    // The process's output is thrown away, the error channel with it through the merge; the text
    // for failure messages comes from the log file instead.
    _compositor.setStandardOutputFile(QProcess::nullDevice());
    // --debug lets any client take screenshots (weston-screenshooter); --idle-time=0 keeps
    // the screen from going blank however long a test takes.
    _compositor.start(kCompositor, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                                    QStringLiteral("--width=%1").arg(kScreenSize.width()),
                                    QStringLiteral("--height=%1").arg(kScreenSize.height()),
                                    QStringLiteral("--socket=") + kSocketName, QStringLiteral("--no-config"),
                                    QStringLiteral("--idle-time=0"), QStringLiteral("--debug"),
                                    QStringLiteral("--log=") + _runtimeDir.filePath(QStringLiteral("weston.log"))});
    if (!_compositor.waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("cannot start weston: ") + _compositor.errorString();
        return false;
    }
    const QString socket = _runtimeDir.filePath(kSocketName);
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // A started process does not mean that clients can connect yet, so the socket file is awaited.
    // waitForFinished(50) is both the pause between looks and the test for a compositor that has
    // died, which ends the wait early.
    while (!QFileInfo::exists(socket)) {
        if (_compositor.waitForFinished(50) || deadline.hasExpired()) {
            *error = QStringLiteral("weston did not open its socket; its log:\n") + log();
            return false;
        }
    }
    return true;
}

QProcessEnvironment WestonDesktop::programEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited values that would lead programs elsewhere or change their look are taken out:
    // without DISPLAY they have no X server to fall back to, and WAYLAND_SOCKET would win over the
    // WAYLAND_DISPLAY set below.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS",
                             "QT_QPA_PLATFORMTHEME", "GTK_THEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_STYLE_OVERRIDE", "QT_WAYLAND_DECORATION", "QT_WAYLAND_DISABLE_WINDOWDECORATION"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtimeDir.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocketName);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

QImage WestonDesktop::screenshot(QString* error) const
{
    // weston-screenshooter writes its picture into its working folder, under a name made of
    // the time of day.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no folder for the screenshot");
        return {};
    }
    QProcess shooter;
    shooter.setProcessEnvironment(programEnvironment());
    shooter.setWorkingDirectory(folder.path());
    shooter.setProcessChannelMode(QProcess::MergedChannels);
    shooter.start(kScreenshooter, {});
    if (!shooter.waitForFinished(kScreenshotTimeoutMs)) {
        shooter.kill();
        shooter.waitForFinished();
        *error = QStringLiteral("weston-screenshooter did not finish");
        return {};
    }
    const QString output = QString::fromLocal8Bit(shooter.readAll());
    const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    // The folder is new for each call, so exactly one picture is expected; none or several count
    // as a failure, even with exit code 0.
    if (shooter.exitStatus() != QProcess::NormalExit || shooter.exitCode() != 0 || pictures.size() != 1) {
        *error = QStringLiteral("weston-screenshooter failed (exit code %1): %2").arg(shooter.exitCode()).arg(output);
        return {};
    }
    // Read into memory here, because the folder and the file go away on return.
    QImage picture(folder.filePath(pictures.constFirst()));
    if (picture.isNull())
        *error = QStringLiteral("the screenshot cannot be read");
    // A null picture stays null through the conversion, so the caller gets both the error and an
    // empty image.
    return picture.convertToFormat(QImage::Format_RGB32);
}

QString WestonDesktop::log() const
{
    QFile file(_runtimeDir.filePath(QStringLiteral("weston.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
