// Opens generated documents through the whole application and prints how fast the document
// view opens, scrolls and paints them, and how much memory its page images take.
// Usage: orvalis-bench [--documents DIR] [--scroll-frames N] [--only TEXT]

#include "app/orvalis_viewer_app.h"
#include "bench_application.h"
#include "benchmark_documents.h"
#include "document_run.h"
#include "figures_report.h"
#include "ui_heartbeat.h"

#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/data/repositories/pdf_repository_impl.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "platform/platform_bridges.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {
void progress(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void waitForExposure(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Writes a document unless the folder has it already, telling how long it took.
QString prepare(const QString& what, const std::function<QString()>& write)
{
    QElapsedTimer took;
    took.start();
    const QString path = write();
    if (path.isEmpty())
        progress(QStringLiteral("could not write the %1").arg(what));
    else
        progress(QStringLiteral("%1 ready in %2 s: %3").arg(what).arg(took.elapsed() / 1000.0, 0, 'f', 1).arg(path));
    return path;
}
}  // namespace

int main(int argc, char* argv[])
{
    // Figures are taken off screen unless a window system is asked for explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures how the document view opens, scrolls and paints."));
    parser.addHelpOption();
    const QCommandLineOption documentsOption(
        QStringLiteral("documents"),
        QStringLiteral("Keep the generated documents in <folder> and reuse them in later runs."),
        QStringLiteral("folder"));
    const QCommandLineOption framesOption(
        QStringLiteral("scroll-frames"),
        QStringLiteral("About how many frames the scroll through one document takes (default 1200)."),
        QStringLiteral("count"), QStringLiteral("1200"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Measure only the documents whose name contains <text>."),
        QStringLiteral("text"));
    parser.addOption(documentsOption);
    parser.addOption(framesOption);
    parser.addOption(onlyOption);
    parser.process(application);

    registerPlatformBridges(defaultPlatformBridges(), progress);

    BenchmarkDocuments documents(parser.value(documentsOption));
    if (!documents.isValid()) {
        progress(QStringLiteral("no folder for the generated documents"));
        return 1;
    }
    const QString onePage = prepare(QStringLiteral("1-page document"), [&] { return documents.textPages(1); });
    const QString fiveHundred = prepare(QStringLiteral("500-page document"), [&] { return documents.textPages(500); });
    const QString fiveThousand =
        prepare(QStringLiteral("5 000-page document"), [&] { return documents.textPages(5000); });
    const QString large = prepare(QStringLiteral("14 400 × 14 400 page"), [&] { return documents.largePage(); });

    const QString onePageName = QStringLiteral("1 page");
    const QString manyPagesName = QStringLiteral("5 000 pages");
    QList<BenchmarkCase> cases;
    if (!onePage.isEmpty()) {
        cases << BenchmarkCase{QStringLiteral("1 page, first open of the run"), onePage};
        cases << BenchmarkCase{onePageName, onePage};
    }
    if (!fiveHundred.isEmpty())
        cases << BenchmarkCase{QStringLiteral("500 pages"), fiveHundred};
    if (!fiveThousand.isEmpty())
        cases << BenchmarkCase{manyPagesName, fiveThousand};
    if (!large.isEmpty())
        cases << BenchmarkCase{QStringLiteral("1 page of 14 400 × 14 400"), large, true};

    if (parser.isSet(onlyOption)) {
        const QString only = parser.value(onlyOption);
        cases.removeIf([&](const BenchmarkCase& benchmarkCase) { return !benchmarkCase.name.contains(only); });
    }

    PdfLocalDataSource dataSource;
    PdfRepositoryImpl repository(dataSource);
    PdfViewerStateController controller(repository);
    OrvalisViewerApp viewer(controller);
    viewer.show();
    waitForExposure(viewer.window());

    BenchmarkEnvironment environment;
    environment.platform = QGuiApplication::platformName();
    environment.qtVersion = QString::fromLatin1(qVersion());
    environment.cores = QThread::idealThreadCount();
    environment.devicePixelRatio = viewer.window()->devicePixelRatioF();
    environment.buildType = QStringLiteral(ORVALIS_BENCH_BUILD_TYPE);
    if (double load[1]; getloadavg(load, 1) == 1)
        environment.loadAverage = QString::number(load[0], 'f', 1);

    UiHeartbeat heartbeat;
    DocumentRun::Settings settings;
    settings.scrollFrames = qMax(10, parser.value(framesOption).toInt());
    QList<DocumentFigures> runs;
    {
        DocumentRun runner(application, viewer, heartbeat, settings);
        for (const BenchmarkCase& benchmarkCase : cases) {
            progress(QStringLiteral("measuring %1 …").arg(benchmarkCase.name));
            runs << runner.run(benchmarkCase);
            if (DocumentRegion* region = viewer.page()->documentRegion())
                environment.viewSize = region->view()->size();
        }
    }
    controller.closePdf();

    std::fputs(qPrintable(formatReport(environment, runs, onePageName, manyPagesName)), stdout);
    return 0;
}
