/*
 * Builds the application over the fakes in a fixed order: prepared() runs the test's callback
 * while the constructor's arguments are evaluated, so the controller may already hold a request
 * when the window is made.
 */
#include "support/application_fixture.h"

#include "support/test_engine.h"

ApplicationFixture::ApplicationFixture(const Options& options) : controller(repository), appearance(options.dark)
{
    _app.emplace(prepared(controller, options), testEngine(), platform.services(), &appearance);
}

ApplicationFixture::~ApplicationFixture()
{
    _app.reset();
}

PdfViewerStateController& ApplicationFixture::prepared(PdfViewerStateController& controller, const Options& options)
{
    if (options.beforeWindow)
        options.beforeWindow(controller);
    return controller;
}
