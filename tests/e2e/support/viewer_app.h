#pragma once

#include "accessibility_tree.h"
#include "x_input.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// How the desktop looks to the program: light is the plain desktop, dark is a dark GTK
// theme through Qt's GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark).
enum class SystemLook { Light, Dark };

QString lookName(SystemLook look);

// Polls `condition` until it holds or `timeoutMs` passes, keeping this process's events
// running in between.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 15000, int intervalMs = 50);

// The real orvalis-viewer program, started in the test desktop with its accessibility
// tree published, and what a person sees of it: its window's pixels, its accessibility
// tree and the places of its controls on the screen.
class ViewerApp {
public:
    ViewerApp();
    ~ViewerApp();
    ViewerApp(const ViewerApp&) = delete;
    ViewerApp& operator=(const ViewerApp&) = delete;

    // Starts the program with `arguments` and `environment` ("NAME=value" entries added to the
    // desktop's) and waits until its window is shown, has the keyboard focus and publishes its
    // toolbar. `program` is the built orvalis-viewer unless given (a copy of it elsewhere).
    bool start(SystemLook look, const QStringList& arguments = {}, const QStringList& environment = {},
               const QString& program = {});
    // The program's helper processes (the PDF engine's), by process id.
    QList<qint64> helperProcessIds() const;
    QString failure() const { return _failure; }
    bool isRunning() const;
    // Waits for the program to end by itself; its exit code then, or nothing.
    std::optional<int> waitForEnd(int timeoutMs = 15000);
    // What the program wrote to its console so far.
    QString console();
    qint64 processId() const;

    qulonglong window() const { return _window; }
    QRect windowRect() const;
    // The window's pixels as they are on the screen now (window coordinates).
    QImage grab() const;
    // `rect` from screen to window coordinates.
    QRect inWindow(const QRect& screenRect) const;
    QPoint inWindow(QPoint screenPoint) const;
    void focus() const;

    AccessibilitySnapshot tree() const;
    QString text(const AccessibleNode& node) const { return _tree ? _tree->text(node) : QString(); }

    // Waits until `condition` holds for the tree; on a time-out `lastTree` gets the last
    // tree read, for the failure message.
    bool waitForTree(const std::function<bool(const AccessibilitySnapshot&)>& condition, int timeoutMs = 15000,
                     QString* lastTree = nullptr) const;
    // Waits for a shown object named `name` (with role `role` when given) and returns it.
    std::optional<AccessibleNode> waitForNode(const QString& name, const QString& role = {},
                                              int timeoutMs = 15000) const;

    // The text in the toolbar's page field.
    QString pageFieldText() const;

    // Clicks the middle of the shown object named `name`; false when there is none.
    bool clickNode(const QString& name, const QString& role = {}, xinput::Button button = xinput::Button::Left);

private:
    std::unique_ptr<QProcess> _process;
    std::unique_ptr<AccessibilityTree> _tree;
    qulonglong _window = 0;
    QRect _windowRect;
    QString _failure;
    QString _console;
};
