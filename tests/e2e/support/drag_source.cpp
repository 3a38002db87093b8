/*
 * Runs the drag helper as a child process and steers the real pointer over its window and on to a
 * target. start() must succeed first, since pickUpAndMoveTo() presses at the centre of the
 * rectangle it stores. The moves then keep _pointer at the last position sent, which is where the
 * next glide begins. After release(), outcome() reads the result from the helper's standard
 * output.
 */
#include "drag_source.h"

#include "platform/native_path.h"

#include "desktop_session.h"
#include "viewer_app.h"
#include "x_input.h"

#include <QTest>

DragSource::DragSource() = default;

// A button still held would stay pressed on the X server after the helper is gone, so it is
// released first. The helper then gets three seconds to end after its input closes, before it is
// killed.
DragSource::~DragSource()
{
    if (_pressed)
        release();
    if (!_process)
        return;
    _process->closeWriteChannel();
    if (!_process->waitForFinished(3000)) {
        _process->kill();
        _process->waitForFinished(3000);
    }
}

bool DragSource::start(const QStringList& files, QPoint at)
{
    _process = std::make_unique<QProcess>();
    _process->setProcessEnvironment(DesktopSession::programEnvironment());
    // Each file as the escaped bytes of its path: a name that is not valid UTF-8 stays itself.
    QStringList escapedFiles;
    // Slashes are kept and other special bytes are escaped: "/tmp/a b" is passed as "/tmp/a%20b".
    for (const QString& file : files)
        escapedFiles << QString::fromLatin1(nativeBytesOfPath(file).toPercentEncoding("/"));
    _process->start(QStringLiteral(ORVALIS_DRAG_SOURCE_BINARY),
                    QStringList{QStringLiteral("--at"), QStringLiteral("%1,%2").arg(at.x()).arg(at.y())}
                        + escapedFiles);
    if (!_process->waitForStarted(10000)) {
        _failure = QStringLiteral("cannot start ") + QStringLiteral(ORVALIS_DRAG_SOURCE_BINARY);
        return false;
    }
    qulonglong window = 0;
    const bool shown = eventually([&] {
        const QList<qulonglong> found = xinput::windows(_process->processId(), QStringLiteral("^Orvalis Drag Source$"));
        window = found.isEmpty() ? 0 : found.constFirst();
        return window != 0;
    });
    if (!shown) {
        _failure = QStringLiteral("the drag source's window did not show");
        return false;
    }
    // The rectangle is worked out from the requested corner and a fixed size, not read from the
    // window, so it has to agree with the size the helper uses.
    _rect = QRect(at, QSize(160, 160));
    return true;
}

void DragSource::pickUpAndMoveTo(QPoint target)
{
    _pointer = _rect.center();
    xinput::moveTo(_pointer);
    xinput::press();
    _pressed = true;
    // The drag starts on the press; a few small moves carry it out of the helper's window.
    QTest::qWait(200);
    moveTo(target);
}

void DragSource::moveTo(QPoint target)
{
    xinput::glide(_pointer, target);
    _pointer = target;
}

void DragSource::jumpTo(QPoint target)
{
    xinput::moveTo(target);
    _pointer = target;
}

void DragSource::release()
{
    xinput::release();
    _pressed = false;
}

// Waits for a full line or the helper's end. Reading consumes the process's output, so the pieces
// are gathered in _output, and a later call returns the same first line again.
QString DragSource::outcome()
{
    if (!_process)
        return {};
    eventually(
        [this] {
            _output += QString::fromLocal8Bit(_process->readAllStandardOutput());
            return _output.contains(QLatin1Char('\n')) || _process->state() != QProcess::Running;
        },
        10000);
    return _output.section(QLatin1Char('\n'), 0, 0).trimmed();
}
