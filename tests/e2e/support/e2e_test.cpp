#include "e2e_test.h"

bool EndToEndTest::launch(SystemLook look, const QStringList& arguments)
{
    _endExpected = false;
    _app = std::make_unique<ViewerApp>();
    return _app->start(look, arguments);
}

void EndToEndTest::cleanup()
{
    if (!_app)
        return;
    const bool running = _endExpected || _app->isRunning();
    const QString console = _app->console();
    _app.reset();
    QVERIFY2(running, qPrintable(QStringLiteral("The viewer ended during the test; its console:\n") + console));
}
