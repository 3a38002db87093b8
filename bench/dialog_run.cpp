/*
 * Opens documents over and over in one process and records the memory, descriptors, threads and
 * widgets it holds along the way. Each open goes through the file dialog or straight to the
 * controller, and both ways end in the same wait for the document, so their readings can be
 * compared. The dialog is answered either by events posted to Qt's own name field or by xdotool
 * typing into a native window. Waiting is done through the DocumentRun, which lets the event loop
 * work meanwhile. A failed step passes its reason up as text, and the run goes on with the next
 * file.
 */
#include "dialog_run.h"

#include "document_run.h"
#include "engine/client/pdf_engine.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFuture>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <dirent.h>
#include <unistd.h>

namespace {
constexpr int kDialogLimitMs = 10000;
constexpr int kOpenLimitMs = 20000;
// How long the render counts must stay equal and unchanged before an open counts as finished.
constexpr int kQuietMs = 150;

// Both stay at -1 when the threads could not be listed, which the report prints as a dash and not
// as zero.
struct ThreadCounts {
    int all = -1;
    int pooled = -1;
};

ThreadCounts threadCounts()
{
    DIR* directory = ::opendir("/proc/self/task");
    if (!directory)
        return {};
    ThreadCounts counts{0, 0};
    while (const dirent* entry = ::readdir(directory)) {
        // Skips "." and ".."; the other entries are named after thread ids.
        if (entry->d_name[0] == '.')
            continue;
        ++counts.all;
        // A thread may end between the listing and this read. Its file then fails to open, and it
        // counts among all threads but not among the pooled ones. The name is compared whole: its
        // 15 characters just fit what Linux keeps of a thread name, and trimming removes the line
        // break.
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(QLatin1String(entry->d_name)));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++counts.pooled;
    }
    ::closedir(directory);
    return counts;
}

// False if the program cannot be started, takes longer than 5 s, crashes or returns a non-zero
// code; `output` is then left untouched. The call blocks, so the event loop of this process does
// not run until xdotool has ended.
bool xdotool(const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

QFileDialog* shownFileDialog()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// A set, because findChildren searches the whole tree: a dialog with a parent is a top-level
// widget itself and is also found below its parent's window, so its model turns up twice.
int liveFileSystemModels()
{
    QSet<QFileSystemModel*> models;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QFileSystemModel* model : window->findChildren<QFileSystemModel*>())
            models.insert(model);
    return int(models.size());
}
}  // namespace

// The main window must already be visible here. Its id is taken once and later serves to tell the
// program's own window from a native panel.
DialogRun::DialogRun(DocumentRun& runner, PdfViewerStateController& controller, PdfEngine& engine, Progress progress)
    : _runner(runner),
      _controller(controller),
      _engine(engine),
      _progress(std::move(progress))
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QDialog*>(window))
            _mainWindow = window->winId();
}

// Numbers are padded to two digits, as in "Relatorio 07.pdf". A file that already exists is kept
// as it is, so later runs can use the same folder. One failed copy empties the whole list, and
// measure then returns without opening anything.
QStringList DialogRun::folderOfCopies(const QString& document, const QString& folder, int count)
{
    QStringList paths;
    if (document.isEmpty() || !QDir().mkpath(folder))
        return paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("Relatorio %1.pdf").arg(i, 2, 10, QLatin1Char('0')));
        if (!QFile::exists(path) && !QFile::copy(document, path))
            return {};
        paths << path;
    }
    return paths;
}

DialogReading DialogRun::read(int opens, int idleSeconds) const
{
    DialogReading reading;
    reading.opens = opens;
    reading.idleSeconds = idleSeconds;
    reading.program = processFootprint(::getpid());
    reading.programHeap = heapState();
    const ThreadCounts threads = threadCounts();
    reading.threads = threads.all;
    reading.pooledThreads = threads.pooled;
    int dialogs = 0;
    // Includes hidden widgets and children, so a dialog that was closed but never deleted still
    // counts.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (qobject_cast<QFileDialog*>(widget))
            ++dialogs;
    reading.liveDialogs = dialogs;
    reading.liveModels = liveFileSystemModels();
    reading.liveWidgets = int(widgets.size());
    return reading;
}

// Until the controller has the document open, the view has reported its page count and the
// renders it asked for are drawn: nothing of this open is still under way when the next starts.
bool DialogRun::waitForDocument(const QString& path, QString* failure)
{
    // The page count alone could still be that of the document before; the path ties it to this
    // open.
    const bool ready = _runner.waitUntil([&] { return _controller.filePath() == path && _controller.pageCount() > 0; },
                                         kOpenLimitMs, 5);
    if (!ready) {
        *failure = QStringLiteral("%1 did not report its page count").arg(QFileInfo(path).fileName());
        return false;
    }
    QElapsedTimer quiet;
    quiet.start();
    // Starts at a value no count has, so the first poll stores the real counts and restarts the
    // quiet time.
    int sent = -1;
    int answered = -1;
    // The result is not used: once the page count is known the open counts as done, even if the
    // renders do not come to rest within the limit.
    _runner.waitUntil(
        [&] {
            const PdfEngineActivity activity = _engine.activity();
            if (activity.rendersSent != sent || activity.rendersAnswered != answered) {
                sent = activity.rendersSent;
                answered = activity.rendersAnswered;
                quiet.restart();
            }
            // Equal counts alone are not enough, since the view may ask for more renders a moment
            // later. Each change restarts the clock: with the last answer seen at 400 ms, the wait
            // ends at about 550 ms.
            return sent == answered && quiet.elapsed() >= kQuietMs;
        },
        kOpenLimitMs, 10);
    return true;
}

// As a user types the file's name into the dialog and presses Return: into Qt's own dialog through
// its name field, into a native panel (GTK's, with no window of Qt's) through the X server's test
// extension, after giving it the keyboard focus.
bool DialogRun::answer(QFileDialog* dialog, const QString& path, QString* failure)
{
    if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        nameField->setFocus();
        // The full path is entered, so the folder the dialog happens to show does not matter.
        nameField->setText(path);
        // Posted, so that the event loop delivers them as it does the keyboard's: a dialog
        // answered from outside the event loop is hidden but not deleted.
        QCoreApplication::postEvent(nameField, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        // The event queue takes ownership of posted events and deletes them, so both must be
        // created with new.
        QCoreApplication::postEvent(nameField, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        return true;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        *failure = QStringLiteral("a native panel can only be answered on X11");
        return false;
    }
    QString panel;
    // Polled until it finds a window, starting xdotool each time. A failed search only means
    // another try until the limit.
    const auto panelShown = [&] {
        QString windows;
        if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(::getpid()), QString()},
                     &windows))
            return false;
        // The ids are compared as decimal text, the form in which xdotool prints them.
        const QString mainWindow = QString::number(_mainWindow);
        for (const QString& window : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (window != mainWindow && !_panelsSeen.contains(window))
                panel = window;  // the newest window of the process that is not the program's own
        return !panel.isEmpty();
    };
    if (!_runner.waitUntil(panelShown, kDialogLimitMs, 20)) {
        *failure = QStringLiteral("the native panel's window did not show");
        return false;
    }
    // Remembered before typing, so that this window is not taken for the next dialog's panel, even
    // if answering it fails below.
    _panelsSeen.insert(panel);
    // GTK's panel opens its location field when a name starting with "/" is typed.
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), panel})
        || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("2"), path})) {
        *failure = QStringLiteral("xdotool could not type into the native panel");
        return false;
    }
    // The condition never holds, which makes this a plain pause of 100 ms with the event loop
    // running.
    _runner.waitUntil([] { return false; }, 100);  // the panel completes the typed name
    if (!xdotool({QStringLiteral("key"), QStringLiteral("Return")})) {
        *failure = QStringLiteral("xdotool could not press Return");
        return false;
    }
    return true;
}

// Three waits in a fixed order: the dialog must be visible before it can be answered, the future
// ends once the controller has the answer, and only then does the wait for the document begin.
// Each has its own failure text, so a note tells which stage stopped.
bool DialogRun::openThroughDialog(const QString& path, QString* failure)
{
    QFuture<void> picked = _controller.pickFile();
    QFileDialog* dialog = nullptr;
    if (!_runner.waitUntil([&] { return (dialog = shownFileDialog()) != nullptr; }, kDialogLimitMs, 5)) {
        *failure = QStringLiteral("the open-file dialog did not show");
        return false;
    }
    if (!answer(dialog, path, failure))
        return false;
    if (!_runner.waitUntil([&] { return picked.isFinished(); }, kDialogLimitMs, 5)) {
        *failure = QStringLiteral("the dialog's answer did not reach the controller");
        return false;
    }
    return waitForDocument(path, failure);
}

bool DialogRun::openDirectly(const QString& path, QString* failure)
{
    _controller.loadPdf(path);
    return waitForDocument(path, failure);
}

// `readingEvery` is used as a divisor and must not be 0. Without paths the figures come back with
// no readings, and the document shown is left open.
DialogFigures DialogRun::measure(const QStringList& paths, int opens, bool throughDialog, int readingEvery,
                                 int idleSeconds)
{
    DialogFigures figures;
    figures.way = throughDialog ? QStringLiteral("open-file dialog") : QStringLiteral("loadPdf");
    figures.opens = opens;
    figures.folderFiles = int(paths.size());
    if (paths.isEmpty())
        return figures;
    // Starts with nothing shown, so a document left from an earlier run does not count in the
    // first reading.
    _runner.closeShown();
    for (int open = 1; open <= opens; ++open) {
        // One after another through the folder, so that every open shows a different file.
        const QString& path = paths[(open - 1) % paths.size()];
        QString failure;
        const bool opened = throughDialog ? openThroughDialog(path, &failure) : openDirectly(path, &failure);
        if (!opened) {
            // A failed open does not end the run and still counts in the number of opens given
            // with the readings. Only the first five reasons are kept.
            ++figures.failedOpens;
            if (figures.notes.size() < 5)
                figures.notes << QStringLiteral("open %1: %2").arg(open).arg(failure);
        }
        // With 120 opens and an interval of 50, this reads after 1, 50, 100 and 120. An open that
        // meets several of the conditions is still read once.
        if (open == 1 || open % readingEvery == 0 || open == opens) {
            // What was put off until the event loop comes back (deleteLater) runs first.
            _runner.waitUntil([] { return false; }, 50);
            figures.readings << read(open);
            const DialogReading& last = figures.readings.constLast();
            _progress(QStringLiteral("%1: %2 opens, Pss %3 MiB, anonymous %4 MiB, %5 fds, %6 threads (%7 pooled), "
                                     "%8 dialogs alive")
                          .arg(figures.way)
                          .arg(open)
                          .arg(double(last.program.pssKiB) / 1024.0, 0, 'f', 1)
                          .arg(double(last.program.anonymousKiB) / 1024.0, 0, 'f', 1)
                          .arg(last.program.openFiles)
                          .arg(last.threads)
                          .arg(last.pooledThreads)
                          .arg(last.liveDialogs));
        }
    }
    // This reading repeats the number of opens of the one before; only its idleSeconds sets it
    // apart, and the report relies on that.
    if (idleSeconds > 0) {
        _runner.waitUntil([] { return false; }, idleSeconds * 1000);
        figures.readings << read(opens, idleSeconds);
    }
    // Closed only after the last reading, because the readings are meant to include an open
    // document.
    _runner.closeShown();
    return figures;
}
