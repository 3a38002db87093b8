#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <memory>

// Drives the drag-source helper program (tests/e2e/drag_source): a small window of
// another program that drags files with the X drag-and-drop protocol, as a file manager
// does. The pointer is moved with xdotool; the viewer sees a real drag entering,
// hovering, leaving and dropping.
class DragSource {
public:
    DragSource();
    ~DragSource();

    // Shows the helper's window with its top-left corner at `at`, holding `files`.
    bool start(const QStringList& files, QPoint at);
    QString failure() const { return _failure; }
    QRect windowRect() const { return _rect; }

    // Presses on the helper's window (the drag starts there) and moves the pointer to `target`.
    void pickUpAndMoveTo(QPoint target);
    void moveTo(QPoint target);
    // Moves the pointer to `target` at once, in one motion: the window there is entered right at
    // `target`.
    void jumpTo(QPoint target);
    // Releases the button where the pointer is.
    void release();
    // How the drag ended ("copy", "ignore", ...); empty when the helper does not say so in time.
    QString outcome();

private:
    std::unique_ptr<QProcess> _process;
    QRect _rect;
    QPoint _pointer;
    bool _pressed = false;
    QString _failure;
    QString _output;
};
