#pragma once

#include "app/orvalis_viewer_app.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "platform/appearance.h"
#include "support/fakes.h"

#include <functional>
#include <optional>

// The application as the program builds it, over a document source the test answers, an
// appearance the test switches, platform facilities the test reads and the tests' shared
// engine. The window is built but not shown.
class ApplicationFixture {
public:
    struct Options {
        bool dark = false;
        // Runs after the controller is made and before the window is built (as at launch, a
        // document may be asked for first, and the page then builds its chrome after its first
        // frame).
        std::function<void(PdfViewerStateController&)> beforeWindow;
    };

    ApplicationFixture() : ApplicationFixture(Options()) {}
    explicit ApplicationFixture(const Options& options);
    ~ApplicationFixture();

    OrvalisViewerApp& app() { return *_app; }
    // Takes the window down before the rest, as when the page goes while the controller stays.
    void closeApp() { _app.reset(); }

    FakeRepository repository;
    PdfViewerStateController controller;
    ManualAppearance appearance;
    FakePlatform platform;

private:
    std::optional<OrvalisViewerApp> _app;

    static PdfViewerStateController& prepared(PdfViewerStateController& controller, const Options& options);
};
