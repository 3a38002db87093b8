#include "app/command_line.h"
#include "app/early_open.h"
#include "app/orvalis_viewer_app.h"
#include "app/program_platform.h"
#include "app/viewer_launch.h"
#include "build_settings/build_config.h"
#include "engine/client/pdf_engine.h"
#include "engine/client/pdf_helper_process.h"
#include "pdf_helper/file_reading_confinement.h"
#include "pdf_helper/startup/pdf_helper_program.h"
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/data/repositories/pdf_repository_impl.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "platform/screen_scale_guess.h"
#include "platform/settings_kept_nowhere.h"

#include <QApplication>
#include <cstdio>
#include <optional>
#include <utility>

int main(int argc, char* argv[])
{
    // --help and --version answer without a display, so the arguments are read before
    // the toolkit connects to one.
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    if (commandLine.action != CommandLine::Action::Run) {
        std::fputs(qPrintable(commandLine.output), commandLine.action == CommandLine::Action::Fail ? stderr : stdout);
        return commandLine.action == CommandLine::Action::Fail ? 2 : 0;
    }

    // The engine's helper process loads while the toolkit starts and the window is built. On
    // Linux, where the kernel confines reading by name, it is this process forked before the
    // toolkit starts, with its libraries loaded and linked already; replacements, if ever
    // needed, and every helper elsewhere are started as programs of their own (only the helper
    // program can serve the fonts without that confinement).
    PdfEngine engine;
#ifdef __linux__
    if (kernelConfinesFileReading())
        if (std::optional<PdfHelperProcess> helper =
                PdfHelperProcess::fork([](int socket) { return servePdfRequests(socket); }))
            engine.adoptHelper(std::move(*helper));
#endif
    engine.start();
    // The file named on the command line is opened at once, and its page 1 drawn for the
    // window's first view on the screen the toolkit will most likely report.
    std::optional<FirstPagePrefetch> openedBefore =
        commandLine.filePath ? EarlyOpen::openBeforeToolkit(
            engine, *commandLine.filePath,
            OrvalisViewerApp::firstDocumentViewSize(PdfViewerStateController::kSidebarVisibleAtStart),
            guessedDevicePixelRatio())
                             : std::nullopt;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(OrvalisViewerApp::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(build_config::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("orvalis-viewer"));
    keepSettingsNowhere();

    ProgramPlatform platform;
    platform.registerBridges([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });

    PdfLocalDataSource dataSource(platform.fileDialog());
    PdfRepositoryImpl repository(dataSource);
    PdfViewerStateController controller(repository);
    ViewerLaunch launch(engine, controller);
    launch.openStartFile(commandLine.filePath, std::move(openedBefore));
    OrvalisViewerApp app(controller, engine, platform.services());
    launch.showWindow(app);
    const int status = QApplication::exec();
    engine.shutDown();
    return status;
}
