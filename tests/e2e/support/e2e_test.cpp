/*
 * Manages one viewer per test function and drives its dialogs and input. launch() must come before
 * the helpers that use app(), and cleanup(), which Qt Test runs after each function, takes the
 * viewer down and checks that it survived.
 */
#include "e2e_test.h"

bool EndToEndTest::launch(SystemLook look, const QStringList& arguments, const QStringList& environment,
                          const QString& program)
{
    _endExpected = false;
    _app = std::make_unique<ViewerApp>();
    return _app->start(look, arguments, environment, program);
}

// Returns 0 when no second window appears in time. If several do, the last one listed is taken.
qulonglong EndToEndTest::waitForDialogWindow()
{
    qulonglong dialog = 0;
    eventually([&] {
        for (qulonglong window : xinput::windows(app().processId(), QStringLiteral(".+"))) {
            if (window != app().window())
                dialog = window;
        }
        return dialog != 0;
    });
    return dialog;
}

void EndToEndTest::typeIntoDialog(qulonglong dialog, const QString& path)
{
    const auto isNameField = [](const AccessibleNode& node) {
        return node.role == QLatin1String("text") && node.name.startsWith(QLatin1String("File name"));
    };
    xinput::focusWindow(dialog);
    // On failure this macro returns from this function only, so the caller carries on with its
    // next statement.
    E2E_WAIT_TREE(tree.find(isNameField));
    // The snapshot tested by the macro is gone by now, so the tree is read again and kept in a
    // variable while the node's extents are used.
    const AccessibilitySnapshot tree = app().tree();
    xinput::click(tree.find(isNameField)->extents.center());
    // Selects what the field already holds, so that the typed path replaces it.
    xinput::key(QStringLiteral("ctrl+a"));
    xinput::typeText(path);
    xinput::key(QStringLiteral("Return"));
}

// The returned tree is the one seen between the two clicks, so its hand-mode button shows the
// opposite of the real state: if hand mode was on, the tree has the "off" button although the mode
// is on again by the time this returns.
std::optional<AccessibilitySnapshot> EndToEndTest::treeAfterTheInputSoFar()
{
    const auto toggle = [this](const QString& from, const QString& to) -> std::optional<AccessibilitySnapshot> {
        if (!app().clickNode(from, viewer::kToggleRole))
            return std::nullopt;
        std::optional<AccessibilitySnapshot> seen;
        app().waitForTree([&](const AccessibilitySnapshot& tree) {
            if (tree.named(to, viewer::kToggleRole))
                seen = tree;
            return seen.has_value();
        });
        return seen;
    };
    const bool handOn = app().tree().named(viewer::kHandOnButton, viewer::kToggleRole);
    const QString on = viewer::kHandOnButton;
    const QString off = viewer::kHandOffButton;
    std::optional<AccessibilitySnapshot> after = handOn ? toggle(on, off) : toggle(off, on);
    // The second click restores the mode. Its tree is not used, but not seeing the button change
    // back also gives nothing.
    if (!after || !(handOn ? toggle(off, on) : toggle(on, off)))
        return std::nullopt;
    return after;
}

void EndToEndTest::cleanup()
{
    if (!_app)
        return;
    // State and console are read before the reset destroys the viewer. The check comes last
    // because a failing QVERIFY2 returns, which would otherwise leave the viewer running.
    const bool running = _endExpected || _app->isRunning();
    const QString console = _app->console();
    _app.reset();
    QVERIFY2(running, qPrintable(QStringLiteral("The viewer ended during the test; its console:\n") + console));
}
