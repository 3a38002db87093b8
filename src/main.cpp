#include "app/command_line.h"
#include "app/early_open.h"
#include "app/orvalis_viewer_app.h"
#include "build_settings/build_config.h"
#include "document_view/engine/pdf_engine.h"
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/data/repositories/pdf_repository_impl.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "platform/platform_bridges.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QScreen>
#include <cstdio>
#include <memory>

namespace {
// Files handed over by the system (Finder's "Open With" on macOS) go through loadPdf.
class FileOpenFilter : public QObject {
public:
    explicit FileOpenFilter(PdfViewerStateController& controller) : _controller(controller) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FileOpen) {
            _controller.loadPdf(static_cast<QFileOpenEvent*>(event)->file());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PdfViewerStateController& _controller;
};
}  // namespace

int main(int argc, char* argv[])
{
    // --help and --version answer without a display, so the arguments are read before
    // the toolkit connects to one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.action != CommandLine::Action::Run) {
        std::fputs(qPrintable(commandLine.output), commandLine.action == CommandLine::Action::Fail ? stderr : stdout);
        return commandLine.action == CommandLine::Action::Fail ? 2 : 0;
    }

    // The engine's helper process loads while the toolkit starts and the window is built.
    PdfEngine engine;
    engine.start();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(OrvalisViewerApp::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(build_config::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("orvalis-viewer"));

    registerPlatformBridges(defaultPlatformBridges(), [](const QString& line) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    });

    PdfLocalDataSource dataSource;
    PdfRepositoryImpl repository(dataSource);
    PdfViewerStateController controller(repository);
    std::unique_ptr<EarlyOpen> earlyOpen;
    if (commandLine.filePath) {
        earlyOpen = std::make_unique<EarlyOpen>(
            engine, controller, *commandLine.filePath,
            OrvalisViewerApp::firstDocumentViewSize(controller.isSidebarVisible()),
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0);
        // Before the window is built, so that it is built with the document's view rather than
        // with the empty state that the document would replace at once.
        controller.loadPdf(*commandLine.filePath);
    }
    // Launched with a document, the first frame shows its page 1 without waiting for the
    // toolbar's text.
    OrvalisViewerApp app(controller, engine, nullptr,
                         earlyOpen ? PdfViewerPage::ChromeBuild::AfterFirstFrame : PdfViewerPage::ChromeBuild::Immediate);

    FileOpenFilter fileOpenFilter(controller);
    application.installEventFilter(&fileOpenFilter);

    app.show();
    const int status = QApplication::exec();
    engine.shutDown();
    return status;
}
