#include "support/application_fixture.h"

#include "platform/platform_registry.h"
#include "support/test_engine.h"

ApplicationFixture::ApplicationFixture(const Options& options) : controller(repository), appearance(options.dark)
{
    _app.emplace(prepared(controller, options), testEngine(), &appearance);
}

ApplicationFixture::~ApplicationFixture()
{
    _app.reset();
    PlatformRegistry::installUrlOpener(nullptr);
    PlatformRegistry::installQuitHandler(nullptr);
}

PdfViewerStateController& ApplicationFixture::prepared(PdfViewerStateController& controller, const Options& options)
{
    if (options.beforeWindow)
        options.beforeWindow(controller);
    return controller;
}
