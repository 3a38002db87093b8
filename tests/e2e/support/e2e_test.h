#pragma once

// What every end-to-end test program uses: the private desktop, the real program, real
// input, and the ways to read what the program shows.

#include "desktop_session.h"
#include "drag_source.h"
#include "pointer_cursor.h"
#include "viewer_app.h"
#include "viewer_screen.h"
#include "x_input.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(SystemLook)

// Base of the test objects: one viewer per test function, checked at the end of each
// function for having survived what the test did to it.
class EndToEndTest : public QObject {
    Q_OBJECT
protected:
    // Starts the viewer; failure() says why when it returns false.
    // `environment` holds "NAME=value" entries added to the program's environment; `program` is
    // a copy of the viewer to start instead of the built one.
    bool launch(SystemLook look, const QStringList& arguments = {}, const QStringList& environment = {},
                const QString& program = {});
    ViewerApp& app() { return *_app; }
    // The test ends the viewer itself, so its end is no failure.
    void expectTheViewerToEnd() { _endExpected = true; }
    QString failure() const { return _app ? _app->failure() : QString(); }

    // A spot outside the viewer's window where the pointer hovers nothing.
    static QPoint parking() { return QPoint(1500, 950); }
    void parkPointer() { xinput::moveTo(parking()); }

    // The open-file dialog: a window of its own, found by leaving out the main window.
    qulonglong waitForDialogWindow();
    // Types `path` into the open-file dialog's name field and confirms it.
    void typeIntoDialog(qulonglong dialog, const QString& path);

    // The accessibility tree once the program has handled every input sent so far. Input reaches
    // the program in the order it was sent and the page shows each command's outcome when it
    // rebuilds, so a click on the hand-mode button, sent now, is seen in a tree that shows all that
    // came before as well. The click is undone before this returns; the button takes no focus.
    // Nothing when the button's change is never seen (the test has failed then).
    std::optional<AccessibilitySnapshot> treeAfterTheInputSoFar();

private slots:
    void cleanup();

private:
    std::unique_ptr<ViewerApp> _app;
    bool _endExpected = false;
};

// Waits until `condition` (an expression over the accessibility snapshot `tree`) holds;
// fails the test with the last tree read when it never does.
#define E2E_WAIT_TREE(condition)                                                                                       \
    do {                                                                                                               \
        QString lastTree_;                                                                                             \
        const bool held_ =                                                                                             \
            app().waitForTree([&](const AccessibilitySnapshot& tree) { return (condition); }, 15000, &lastTree_);      \
        if (!held_)                                                                                                    \
            qWarning().noquote() << "The last accessibility tree read:\n" << lastTree_;                                \
        QVERIFY2(held_, "Never seen in the accessibility tree: " #condition);                                          \
    } while (false)

// Waits until `condition` holds; fails the test with `message` when it never does.
#define E2E_WAIT(condition, message) E2E_WAIT_FOR(condition, message, 15000)
#define E2E_WAIT_FOR(condition, message, timeoutMs)                                                                    \
    do {                                                                                                               \
        const bool held_ = eventually([&] { return static_cast<bool>(condition); }, timeoutMs);                        \
        QVERIFY2(held_, qPrintable(QStringLiteral("Never seen: %1 (%2)").arg(QStringLiteral(#condition), message)));   \
    } while (false)
