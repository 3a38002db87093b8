/*
 * Runs the viewer as a child process and drives it from outside, through X input, screen grabs and
 * its accessibility tree. start() must succeed first: it starts the accessibility bus, launches
 * the process, finds its window, keeps the window's rectangle, asks for the focus and waits for
 * the toolbar to appear in the tree. The waiting methods poll through eventually(), which runs Qt
 * events between tries, so the QProcess state they look at stays current. The window id and
 * rectangle stay as start() found them.
 */
#include "viewer_app.h"

#include "desktop_session.h"
#include "viewer_screen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

constexpr int kStartTimeoutMs = 30000;
const QString kWindowTitle = QStringLiteral("^Orvalis Viewer$");

}  // namespace

QString lookName(SystemLook look)
{
    return look == SystemLook::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

bool eventually(const std::function<bool()>& condition, int timeoutMs, int intervalMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        // Tested before the clock, so the condition runs at least once, and once more after the
        // last wait. With a time-out of 100 and an interval of 50, the call can outlast the 100 by
        // one interval plus the time the condition takes.
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(intervalMs);
    }
}

ViewerApp::ViewerApp() = default;

ViewerApp::~ViewerApp()
{
    if (!_process)
        return;
    // terminate() lets the program shut down by itself; only after five seconds without an end is
    // it killed, and the second wait collects it before the QProcess goes away.
    _process->terminate();
    if (!_process->waitForFinished(5000)) {
        _process->kill();
        _process->waitForFinished(5000);
    }
}

bool ViewerApp::start(SystemLook look, const QStringList& arguments, const QStringList& extraEnvironment,
                      const QString& program)
{
    const QString executable = program.isEmpty() ? QStringLiteral(ORVALIS_VIEWER_BINARY) : program;
    if (!AccessibilityTree::startBus(&_failure))
        return false;

    QProcessEnvironment environment = DesktopSession::programEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The GTK platform theme loads GTK, whose own accessibility bridge would publish a
    // second, empty tree for the same process.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (look == SystemLook::Dark) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        environment.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    }
    for (const QString& entry : extraEnvironment) {
        // Cut at the first equals sign, so "A=b=c" sets A to "b=c". These entries go in last and
        // replace desktop and theme values of the same name.
        const qsizetype equals = entry.indexOf(u'=');
        environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    _process = std::make_unique<QProcess>();
    _process->setProcessEnvironment(environment);
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->start(executable, arguments);
    if (!_process->waitForStarted(kStartTimeoutMs)) {
        _failure = QStringLiteral("cannot start ") + executable;
        return false;
    }
    _tree = std::make_unique<AccessibilityTree>(_process->processId());

    const bool shown = eventually(
        [this] {
            // A process that has ended also stops this wait, so a crash at start does not cost the
            // full 30 seconds; the isRunning() test below tells the two cases apart.
            const QList<qulonglong> found = xinput::windows(_process->processId(), kWindowTitle);
            _window = found.isEmpty() ? 0 : found.constFirst();
            return _window != 0 || !isRunning();
        },
        kStartTimeoutMs, 100);
    if (!shown || !isRunning()) {
        _failure = QStringLiteral("the window did not show; console:\n") + console();
        return false;
    }
    // Asked while the kept rectangle is still invalid; later calls to windowRect() return this
    // copy without running xdotool.
    _windowRect = windowRect();
    focus();
    const bool published =
        eventually([this] { return _tree->attach() && _tree->snapshot().named(viewer::kToolbar) != nullptr; },
                   kStartTimeoutMs, 100);
    if (!published) {
        _failure = QStringLiteral("the accessibility tree did not show the toolbar; console:\n") + console();
        return false;
    }
    return true;
}

QList<qint64> ViewerApp::helperProcessIds() const
{
    QList<qint64> helpers;
    if (!isRunning())
        return helpers;
    const QString parent = QString::number(_process->processId());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 id = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this read; it is then skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // For "42 (a) b) S 17 4" the part after the last parenthesis is "S 17 4": the state comes
        // first, the parent second. Zombies (Z) have already ended and are left out.
        const QStringList fields = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        if (fields.size() > 1 && fields[1] == parent && fields[0] != QLatin1String("Z"))
            helpers << id;
    }
    return helpers;
}

bool ViewerApp::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

std::optional<int> ViewerApp::waitForEnd(int timeoutMs)
{
    // An empty result covers three cases: no process, a time-out, and an end by a crash or signal,
    // where the exit code has no meaning.
    if (!_process || !eventually([this] { return !isRunning(); }, timeoutMs))
        return std::nullopt;
    if (_process->exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return _process->exitCode();
}

QString ViewerApp::console()
{
    // readAll() empties the process's buffer, so the text is added to what earlier calls took.
    if (_process)
        _console += QString::fromLocal8Bit(_process->readAll());
    return _console;
}

qint64 ViewerApp::processId() const
{
    return _process ? _process->processId() : 0;
}

QRect ViewerApp::windowRect() const
{
    // Without a window manager the window stays where it first showed.
    if (_windowRect.isValid())
        return _windowRect;
    QString output;
    xinput::xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(_window)},
                    &output);
    // Starts out invalid, with a width of 0. Moving keeps the size and setting a size keeps the
    // top-left corner, so X=100 and WIDTH=800 span 100 to 899 in either order.
    QRect rect;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

QImage ViewerApp::grab() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !_window)
        return {};
    return screen->grabWindow(static_cast<WId>(_window)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QRect ViewerApp::inWindow(const QRect& screenRect) const
{
    return screenRect.translated(-windowRect().topLeft());
}

QPoint ViewerApp::inWindow(QPoint screenPoint) const
{
    return screenPoint - windowRect().topLeft();
}

void ViewerApp::focus() const
{
    if (_window)
        xinput::focusWindow(_window);
}

AccessibilitySnapshot ViewerApp::tree() const
{
    return _tree ? _tree->snapshot() : AccessibilitySnapshot();
}

bool ViewerApp::waitForTree(const std::function<bool(const AccessibilitySnapshot&)>& condition, int timeoutMs,
                            QString* lastTree) const
{
    // Kept outside the lambda so that the dump shows the very tree that the last failed test saw.
    AccessibilitySnapshot last;
    const bool held = eventually(
        [&] {
            last = tree();
            return condition(last);
        },
        timeoutMs, 100);
    if (!held && lastTree)
        *lastTree = last.dump();
    return held;
}

std::optional<AccessibleNode> ViewerApp::waitForNode(const QString& name, const QString& role, int timeoutMs) const
{
    std::optional<AccessibleNode> found;
    waitForTree(
        [&](const AccessibilitySnapshot& snapshot) {
            // Copied, since the snapshot it comes from is replaced at the next poll and gone after
            // the wait.
            if (const AccessibleNode* node = snapshot.named(name, role))
                found = *node;
            return found.has_value();
        },
        timeoutMs);
    return found;
}

QString ViewerApp::pageFieldText() const
{
    const AccessibilitySnapshot snapshot = tree();
    const AccessibleNode* field = snapshot.named(viewer::kPageField, QStringLiteral("text"));
    return field ? text(*field) : QString();
}

bool ViewerApp::clickNode(const QString& name, const QString& role, xinput::Button button)
{
    const std::optional<AccessibleNode> node = waitForNode(name, role);
    if (!node || node->extents.isEmpty())
        return false;
    xinput::click(node->extents.center(), button);
    return true;
}
