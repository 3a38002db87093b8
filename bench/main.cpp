// Opens generated documents through the whole application and prints how fast the document
// view opens, scrolls and paints them, and how much memory its page images take.
// Also starts the real program from a fresh process in a private X server and times it until
// page 1 is on screen, against a bare Qt window on the same stack, and times what the program
// does while a page takes seconds to draw: jumping away, opening another file, quitting.
// Also copies all text of real documents and times it against reading the same text with the PDF
// module alone, and reads the memory, descriptors and threads of the process after hundreds of
// files opened through the open-file dialog, times End on a paper full of text against its
// textless twin and opening a file after one whose page tree lists itself, reads the processor
// time that End, Page Down and a zoom step cost the program and its helper, and the memory while
// 20 000 pages open.
// Usage: orvalis-bench [--documents DIR] [--scroll-frames N] [--only TEXT[,TEXT…]] [--launch-runs N]
//                      [--corpus DIR] [--corpus-files A,B] [--corpus-pick N] [--reading-seconds S]
//                      [--reopen-passes N] [--reopen-documents N] [--reopen-trim]
//                      [--copy-files A,B] [--copy-runs N] [--dialog-opens N]

#include "action_report.h"
#include "app/orvalis_viewer_app.h"
#include "bench_application.h"
#include "benchmark_documents.h"
#include "copy_report.h"
#include "copy_run.h"
#include "dialog_report.h"
#include "dialog_run.h"
#include "document_run.h"
#include "engine/client/pdf_engine.h"
#include "figures_report.h"
#include "key_action_run.h"
#include "launch_run.h"
#include "looping_open_run.h"
#include "name_filter.h"
#include "paced_scroll_report.h"
#include "recording_engine.h"
#include "reopen_report.h"
#include "reopen_run.h"
#include "slow_page_report.h"
#include "slow_page_run.h"
#include "ui_heartbeat.h"

#include "app/program_platform.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/data/repositories/pdf_repository_impl.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
// Goes to stderr, which leaves stdout to the report alone and lets it be redirected to a file. The
// flush puts the line on screen before the measurement it announces starts.
void progress(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// The real documents that were slowest for the bare stack to show page 1 of, in a survey of the
// whole corpus (--corpus-survey repeats it).
const QString kSlowestCorpusFiles = QStringLiteral("issue13447.pdf,bug1721218_reduced.pdf,issue5549.pdf,issue6127.pdf");

constexpr double kReadingPace = 1;  // one view height per second
// In view heights per second as well: the default 15 seconds cover about 75 of them.
constexpr double kFlickPace = 5;

// The slow-page figures: a document of kSlowPageCount pages, jumped from page 1 to page
// kJumpTargetIndex (0-based), each action timed kSlowPageRuns times with the slow page and without.
const QString kSlowPageSection = QStringLiteral("slow page");
constexpr int kSlowPageCount = 60;
// Index 39 is page 40, well inside the 60 pages.
constexpr int kJumpTargetIndex = 39;
constexpr int kSlowPageRuns = 7;

// End on a 14-page paper full of small text, against its twin without the text.
const QString kPaperSection = QStringLiteral("paper full of text");
// Also the length of the ordinary file that the looping figures compare with.
constexpr int kPaperPages = 14;
constexpr int kPaperRuns = 5;

// Opening a file after one whose page tree lists itself.
const QString kLoopingSection = QStringLiteral("looping file");
constexpr int kLoopingRuns = 5;

// The processor time of End, Page Down and a zoom step on the 5 000 pages.
const QString kProcessorSection = QStringLiteral("processor time");
constexpr int kProcessorRuns = 3;

// The memory after many documents: the same real documents opened pass after pass.
const QString kReopenSection = QStringLiteral("reopening");

// What opening files through the open-file dialog leaves behind, against loadPdf alone.
const QString kDialogSection = QStringLiteral("dialog");
// Far fewer than the default 600 opens, so the same files come round again.
constexpr int kDialogFolderFiles = 12;

// The copy figures: a 14-page paper and a 352-page book of the corpus, with the time the copy of
// all their text may take.
const QString kCopySection = QStringLiteral("copy");
const QString kCopyFiles = QStringLiteral("tracemonkey_with_annotations.pdf,freeculture.pdf");
// Looked up by exact file name; a file given with --copy-files that is not listed here is copied
// without a target.
const QHash<QString, double> kCopyTargetMs = {{QStringLiteral("tracemonkey_with_annotations.pdf"), 500},
                                              {QStringLiteral("freeculture.pdf"), 1500}};

// Pairs each name with its path and its target time, −1 where the table has none. A file that is
// not there adds a note, which main prints after the copy figures, and the others are still
// measured.
QList<CopyDocument> copyDocuments(const QString& folder, const QStringList& names, QStringList& notes)
{
    QList<CopyDocument> documents;
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            documents << CopyDocument{name, path, kCopyTargetMs.value(name, -1)};
        else
            notes << QStringLiteral("%1 is not in the corpus folder; its copy figures are skipped").arg(name);
    }
    return documents;
}

// Returns a pointer into the given list, so the list has to outlive it, or null when no document
// has more than one page. That also passes over files that did not load and count 0 pages. The
// comparison is strict, so of the counts 1, 14 and 14 the first 14 wins.
const CorpusDocument* longestDocument(const QList<CorpusDocument>& documents)
{
    const CorpusDocument* longest = nullptr;
    for (const CorpusDocument& document : documents)
        if (document.pageCount > 1 && (!longest || document.pageCount > longest->pageCount))
            longest = &document;
    return longest;
}

// Nothing in main calls exec(), so the events that expose the window have to be processed here.
// The window handle is null until the native window exists, which is why it is tested first. After
// 5 seconds the wait simply ends and the run goes on.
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
    // An empty path is how a failed write is reported. It is handed back as it is, and the callers
    // test for it to leave out the parts that need the document. In the success message the path
    // is inserted last, so a percent sign in it cannot be taken for a placeholder.
    if (path.isEmpty())
        progress(QStringLiteral("could not write the %1").arg(what));
    else
        progress(QStringLiteral("%1 ready in %2 s: %3").arg(what).arg(took.elapsed() / 1000.0, 0, 'f', 1).arg(path));
    return path;
}
}  // namespace

// Works in four stages: read the options, write the documents, take the figures, print the report.
// The launch figures come from separate processes and are taken before this process builds its own
// viewer; the remaining sections share that one viewer and engine. Nothing goes to stdout until
// all measuring is done. A section without its documents is skipped, and 1 is returned just when
// there is no folder to write documents to.
int main(int argc, char* argv[])
{
    // Figures are taken off screen unless a window system is asked for explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to follow the choice of platform, because Qt reads QT_QPA_PLATFORM while the application
    // object is being constructed.
    BenchApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis-bench"));

    // The values arrive as text and are converted where they are used. toInt() gives 0 for
    // something that is not a number, so a mistyped count acts like 0: it skips a section, or is
    // raised to that option's minimum.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures how the document view opens, scrolls and paints."));
    parser.addHelpOption();
    const QCommandLineOption documentsOption(
        QStringLiteral("documents"),
        QStringLiteral("Keep the generated documents in <folder> and reuse them in later runs."),
        QStringLiteral("folder"));
    // Counts below 10 are raised to 10 further down.
    const QCommandLineOption framesOption(
        QStringLiteral("scroll-frames"),
        QStringLiteral("About how many frames the scroll through one document takes (default 1200)."),
        QStringLiteral("count"), QStringLiteral("1200"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Measure only the parts whose name contains <text>, or one of several comma-separated "
                       "texts: document names such as \"1 page\" or \"5 000 pages\" (its memory too), or "
                       "\"slow page\", or \"reopening\" (the memory after many real documents), or \"dialog\" (files "
                       "opened through the open-file dialog)."),
        QStringLiteral("text"));
    // This count also decides about the memory and quit figures, the corpus survey and the 20
    // 000-page document, all of which depend on the launch part running.
    const QCommandLineOption launchRunsOption(
        QStringLiteral("launch-runs"),
        QStringLiteral("Launches of each program per document for the launch figures (default 5; 0 skips them)."),
        QStringLiteral("count"), QStringLiteral("5"));
    // The source folder is a string literal fixed at build time and joined with the relative part.
    // The ".." is resolved later by cleanPath, so "/a/project/../shared/corpus" becomes
    // "/a/shared/corpus".
    const QCommandLineOption corpusOption(
        QStringLiteral("corpus"),
        QStringLiteral("A folder of real PDF documents (default ../shared/corpus beside the "
                       "project; skipped when absent)."),
        QStringLiteral("folder"), QStringLiteral(ORVALIS_SOURCE_DIR "/../shared/corpus"));
    // Has no effect together with --corpus-survey, which picks its own names.
    const QCommandLineOption corpusFilesOption(
        QStringLiteral("corpus-files"),
        QStringLiteral("Comma-separated file names in the corpus folder (default: the slowest of the last survey)."),
        QStringLiteral("names"), kSlowestCorpusFiles);
    const QCommandLineOption corpusSurveyOption(
        QStringLiteral("corpus-survey"),
        QStringLiteral("Launch the bare stack once on every corpus file and use the slowest instead (minutes)."));
    // Matters just for a survey; names given with --corpus-files are all used, however many there
    // are.
    const QCommandLineOption corpusPickOption(
        QStringLiteral("corpus-pick"), QStringLiteral("How many of the slowest surveyed documents to use (default 4)."),
        QStringLiteral("count"), QStringLiteral("4"));
    // May be a fraction such as 7.5; anything under 2 seconds is raised to 2.
    const QCommandLineOption readingSecondsOption(
        QStringLiteral("reading-seconds"),
        QStringLiteral("How long each scroll at reading pace and each flick lasts (default 15)."),
        QStringLiteral("seconds"), QStringLiteral("15"));
    const QCommandLineOption reopenPassesOption(
        QStringLiteral("reopen-passes"),
        QStringLiteral("Passes over the same real documents for the memory they leave behind (default 3; 0 skips)."),
        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption reopenDocumentsOption(
        QStringLiteral("reopen-documents"),
        QStringLiteral("How many real documents each pass opens, spread over the corpus folder (default 30)."),
        QStringLiteral("count"), QStringLiteral("30"));
    const QCommandLineOption reopenTrimOption(
        QStringLiteral("reopen-trim"),
        QStringLiteral("Hand the heap's free memory back to the system before each reading of those passes."));
    // process() ends the program with an error on an option that was not added, so a new option
    // needs a line in one of these two groups as well as its definition.
    parser.addOption(documentsOption);
    parser.addOption(reopenPassesOption);
    parser.addOption(reopenDocumentsOption);
    parser.addOption(reopenTrimOption);
    parser.addOption(framesOption);
    parser.addOption(onlyOption);
    parser.addOption(launchRunsOption);
    parser.addOption(corpusOption);
    parser.addOption(corpusFilesOption);
    parser.addOption(corpusSurveyOption);
    parser.addOption(corpusPickOption);
    const QCommandLineOption copyFilesOption(
        QStringLiteral("copy-files"),
        QStringLiteral("Comma-separated corpus files whose text the copy figures copy (default %1); "
                       "--only copy measures only these.")
            .arg(kCopyFiles),
        QStringLiteral("names"), kCopyFiles);
    const QCommandLineOption copyRunsOption(QStringLiteral("copy-runs"),
                                            QStringLiteral("Runs of each copy figure (default 3)."),
                                            QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption dialogOpensOption(
        QStringLiteral("dialog-opens"),
        QStringLiteral("Files opened one after another through the open-file dialog, and as many through loadPdf, "
                       "for the memory, descriptors and threads they leave behind (default 600; 0 skips)."),
        QStringLiteral("count"), QStringLiteral("600"));
    parser.addOption(readingSecondsOption);
    parser.addOption(dialogOpensOption);
    parser.addOption(copyFilesOption);
    parser.addOption(copyRunsOption);
    // Handles --help and unknown options by ending the program here, before any document is
    // written.
    parser.process(application);

    // Declared ahead of the data source and the viewer, which use its file dialog and services, so
    // that it is destroyed after them.
    ProgramPlatform platform;
    platform.registerBridges(progress);

    BenchmarkDocuments documents(parser.value(documentsOption));
    if (!documents.isValid()) {
        progress(QStringLiteral("no folder for the generated documents"));
        return 1;
    }
    // Needed by more than its own case: it is also the second file in the slow-page and looping
    // figures, the file copied for the dialog section, and a launch document. This one and the
    // next three are prepared whatever --only says.
    const QString onePage = prepare(QStringLiteral("1-page document"), [&] { return documents.textPages(1); });
    const QString fiveHundred = prepare(QStringLiteral("500-page document"), [&] { return documents.textPages(500); });
    const QString fiveThousand =
        prepare(QStringLiteral("5 000-page document"), [&] { return documents.textPages(5000); });
    const QString large = prepare(QStringLiteral("14 400 × 14 400 page"), [&] { return documents.largePage(); });
    // Stays empty, and so switches off its memory figures, unless the check below finds that they
    // are wanted.
    QString twentyThousand;

    // Kept in variables because formatReport is given the same names as the cases.
    const QString onePageName = QStringLiteral("1 page");
    // The launch part uses the same text for this document, so --only "5 000 pages" selects its
    // view, launch and memory figures together.
    const QString manyPagesName = QStringLiteral("5 000 pages");
    QList<BenchmarkCase> cases;
    if (!onePage.isEmpty()) {
        // The same file is listed twice. The first entry takes in what a first open costs, such as
        // starting the helper, and the second shows an open without that, so this entry has to
        // stay at the head of the list.
        cases << BenchmarkCase{QStringLiteral("1 page, first open of the run"), onePage};
        cases << BenchmarkCase{onePageName, onePage};
    }
    if (!fiveHundred.isEmpty())
        cases << BenchmarkCase{QStringLiteral("500 pages"), fiveHundred};
    if (!fiveThousand.isEmpty())
        cases << BenchmarkCase{manyPagesName, fiveThousand};
    if (!large.isEmpty())
        cases << BenchmarkCase{QStringLiteral("1 page of 14 400 × 14 400"), large, true};

    const NameFilter filter(parser.value(onlyOption));
    // Used by nothing but the launch part's memory figures, so it is not written when the filter
    // or a launch count of 0 rules them out.
    if (filter.accepts(QStringLiteral("20 000 pages")) && parser.value(launchRunsOption).toInt() > 0)
        twentyThousand = prepare(QStringLiteral("20 000-page document"), [&] { return documents.textPages(20000); });
    QString paper;
    QString paperTwin;
    if (filter.accepts(kPaperSection)) {
        // The two papers differ in the flag alone: the same number of pages, with the text and
        // without it.
        paper = prepare(QStringLiteral("paper full of text"), [&] { return documents.textPaper(kPaperPages, true); });
        paperTwin =
            prepare(QStringLiteral("its textless twin"), [&] { return documents.textPaper(kPaperPages, false); });
    }
    QString looping;
    QString ordinary;
    if (filter.accepts(kLoopingSection)) {
        looping = prepare(QStringLiteral("looping page tree"), [&] { return documents.loopingPageTree(); });
        // As long as the paper, 14 pages, but made of the ordinary text pages.
        ordinary = prepare(QStringLiteral("14-page document"), [&] { return documents.textPages(kPaperPages); });
    }
    // Applied once the list is complete. The filter looks for contained text, so "1 page" keeps
    // both entries of the small document and the 14 400 × 14 400 page too.
    cases.removeIf([&](const BenchmarkCase& benchmarkCase) { return !filter.accepts(benchmarkCase.name); });

    // The paths stay empty when the filter leaves this section out, which the checks further down
    // read as "not measured".
    SlowPageDocuments slowPage;
    QString slowFirstPage;
    if (filter.accepts(kSlowPageSection)) {
        slowPage.withSlowPage = prepare(QStringLiteral("document with a slow page 2"), [&] {
            return documents.slowPageDocument(kSlowPageCount, SlowPageRun::kSlowPageIndex);
        });
        // An index of −1 matches no page, so the twin has the same page count without the slow
        // one.
        slowPage.twin = prepare(QStringLiteral("the same without the slow page"),
                                [&] { return documents.slowPageDocument(kSlowPageCount, -1); });
        slowPage.other = onePage;
        slowPage.jumpTargetIndex = kJumpTargetIndex;
        // Index 0 puts the slow page first, as the quit figures need: the program is told to quit
        // while page 1 is still being drawn.
        slowFirstPage = prepare(QStringLiteral("document with a slow page 1"),
                                [&] { return documents.slowPageDocument(kSlowPageCount, 0); });
    }
    // The 1-page document is required too, because it is the file opened while the slow page is
    // being drawn.
    const bool measureSlowPage = !slowPage.withSlowPage.isEmpty() && !slowPage.twin.isEmpty() && !onePage.isEmpty();

    // Launches first, while this process is still idle and leaves the cores to the programs.
    LaunchOptions launchOptions;
    launchOptions.runs = parser.value(launchRunsOption).toInt();
    // A subfolder of the documents folder, so the marked copies stay apart from the originals.
    launchOptions.workFolder = QDir(documents.folder()).filePath(QStringLiteral("launch"));
    launchOptions.onePage = onePage;
    launchOptions.fiveThousandPages = fiveThousand;
    launchOptions.twentyThousandPages = twentyThousand;
    // Not checked for existence here; measureLaunches tests it and goes on without a corpus when
    // it is absent.
    launchOptions.corpusFolder = QDir::cleanPath(parser.value(corpusOption));
    // Empty parts are dropped, so "a.pdf,,b.pdf" gives two names. Spaces around a comma stay part
    // of the name.
    launchOptions.corpusFiles = parser.value(corpusFilesOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    launchOptions.surveyCorpus = parser.isSet(corpusSurveyOption);
    // Zero, a negative number or an unreadable one becomes 1.
    launchOptions.corpusPick = qMax(1, parser.value(corpusPickOption).toInt());
    launchOptions.filter = filter;
    // Set as a pair or not at all, since a quit figure for the slow document means little without
    // its twin.
    if (!slowFirstPage.isEmpty() && !slowPage.twin.isEmpty()) {
        launchOptions.slowFirstPage = slowFirstPage;
        launchOptions.slowFirstPageTwin = slowPage.twin;
    }
    const LaunchResults launches = measureLaunches(launchOptions, progress);

    // Reading pace and a flick through the 500 pages and through the longest chosen real document.
    QList<BenchmarkCase> pacedCases;
    if (!fiveHundred.isEmpty())
        pacedCases << BenchmarkCase{QStringLiteral("500 pages"), fiveHundred};
    // The list of corpus documents is empty when the launch part was skipped, and then just the
    // 500 pages are scrolled. The name and path are copied into the case, so the pointer is not
    // kept.
    if (const CorpusDocument* longest = longestDocument(launches.corpus))
        pacedCases << BenchmarkCase{longest->name, longest->path};
    pacedCases.removeIf([&](const BenchmarkCase& benchmarkCase) { return !filter.accepts(benchmarkCase.name); });
    const double readingSeconds = qMax(2.0, parser.value(readingSecondsOption).toDouble());

    QList<BenchmarkCase> reopenCases;
    const int reopenPasses = parser.value(reopenPassesOption).toInt();
    if (filter.accepts(kReopenSection) && reopenPasses > 0) {
        // Chosen from the folder directly and not from the launch results, so this section works
        // with --launch-runs 0 as well.
        reopenCases = ReopenRun::corpusChoice(QDir::cleanPath(parser.value(corpusOption)),
                                              parser.value(reopenDocumentsOption).toInt());
        if (reopenCases.isEmpty())
            progress(QStringLiteral("no corpus folder: the reopening passes are skipped"));
    }

    const int dialogOpens = parser.value(dialogOpensOption).toInt();
    QStringList dialogFolder;
    if (filter.accepts(kDialogSection) && dialogOpens > 0)
        dialogFolder = DialogRun::folderOfCopies(onePage, QDir(documents.folder()).filePath(QStringLiteral("dialog")),
                                                 kDialogFolderFiles);

    // From here to the viewer each object is given ones declared before it. Locals are destroyed
    // in reverse, so the viewer goes first and the objects beneath it are still alive at that
    // moment; keep the order when adding to it.
    PdfLocalDataSource dataSource(platform.fileDialog());
    PdfRepositoryImpl repository(dataSource);
    PdfViewerStateController controller(repository);
    PdfEngine engine;
    // The window's requests go to the engine unchanged; the processor-time figures note the renders.
    RecordingEngine recorder(engine);
    // The viewer talks to the recorder, while the run objects below are also given the engine
    // itself.
    OrvalisViewerApp viewer(controller, recorder, platform.services());
    viewer.show();
    // Keeps the window's first appearance out of the first measured open.
    waitForExposure(viewer.window());

    BenchmarkEnvironment environment;
    environment.platform = QGuiApplication::platformName();
    environment.qtVersion = QString::fromLatin1(qVersion());
    environment.cores = QThread::idealThreadCount();
    // Read after the window was shown, because the ratio depends on the screen the window is on.
    environment.devicePixelRatio = viewer.window()->devicePixelRatioF();
    environment.buildType = QStringLiteral(ORVALIS_BENCH_BUILD_TYPE);
    // The one-minute load average, read after the launches and before the figures taken in this
    // process. The call returns how many samples it delivered; with none, the field keeps its
    // default.
    if (double load[1]; getloadavg(load, 1) == 1)
        environment.loadAverage = QString::number(load[0], 'f', 1);

    UiHeartbeat heartbeat;
    DocumentRun::Settings settings;
    settings.scrollFrames = qMax(10, parser.value(framesOption).toInt());
    QList<DocumentFigures> runs;
    QList<DocumentFigures> pacedRuns;
    // Optional, so that "not measured" can be told from a result when the report is put together.
    std::optional<ReopenFigures> reopening;
    QList<DialogFigures> dialogRuns;
    {
        // The enclosing braces end this runner before the later sections create their own run
        // objects on the same application and viewer.
        DocumentRun runner(application, viewer, engine, heartbeat, settings);
        // Goes in list order, which is what makes the first entry the first open of the run.
        for (const BenchmarkCase& benchmarkCase : cases) {
            progress(QStringLiteral("measuring %1 …").arg(benchmarkCase.name));
            runs << runner.run(benchmarkCase);
            // The page may have no document region, hence the test. The size is written again
            // after each case, so the last one stands in the report.
            if (DocumentRegion* region = viewer.page()->documentRegion())
                environment.viewSize = region->view()->size();
        }
        for (const BenchmarkCase& benchmarkCase : pacedCases) {
            // Both speeds last the same number of seconds, so the flick covers five times the
            // distance.
            for (const double screensPerSecond : {kReadingPace, kFlickPace}) {
                progress(
                    QStringLiteral("scrolling %1 at %2 screens/s …").arg(benchmarkCase.name).arg(screensPerSecond));
                pacedRuns << runner.runPaced(benchmarkCase, screensPerSecond, readingSeconds);
            }
        }
        if (!reopenCases.isEmpty()) {
            ReopenRun reopen(runner, engine, progress);
            reopening = reopen.measure(reopenCases, reopenPasses, parser.isSet(reopenTrimOption));
        }
        if (!dialogFolder.isEmpty()) {
            DialogRun dialogRun(runner, controller, engine, progress);
            // The dialog first, then the same number of opens of the same files through loadPdf,
            // so that the difference between the two is what the dialog adds.
            for (const bool throughDialog : {true, false}) {
                progress(QStringLiteral("opening %1 files through %2 …")
                             .arg(dialogOpens)
                             .arg(throughDialog ? QStringLiteral("the open-file dialog") : QStringLiteral("loadPdf")));
                dialogRuns << dialogRun.measure(dialogFolder, dialogOpens, throughDialog);
            }
        }
    }
    QList<CopyFigures> copies;
    QStringList copyNotes;
    // At least 1: unlike the launch count, 0 does not skip this section. --only is the way to
    // leave it out.
    const int copyRuns = qMax(1, parser.value(copyRunsOption).toInt());
    if (filter.accepts(kCopySection)) {
        // Shares the cleaned corpus path with the launch part. Files not found there end up in
        // copyNotes.
        const QList<CopyDocument> copyCases =
            copyDocuments(launchOptions.corpusFolder,
                          parser.value(copyFilesOption).split(QLatin1Char(','), Qt::SkipEmptyParts), copyNotes);
        progress(QStringLiteral("copying all text …"));
        CopyRun copyRun(application, viewer, engine, copyRuns);
        copies = copyRun.measure(copyCases);
    }
    QList<SlowPageComparison> slowPageComparisons;
    if (measureSlowPage) {
        progress(QStringLiteral("acting while a page takes seconds to draw …"));
        SlowPageRun slowPageRun(application, viewer, engine, kSlowPageRuns);
        slowPageComparisons = slowPageRun.measure(slowPage);
    }
    std::optional<PaperEndFigures> paperEnd;
    // Both papers are needed, as the figure is a comparison; either one failing to be written
    // skips it.
    if (!paper.isEmpty() && !paperTwin.isEmpty()) {
        progress(QStringLiteral("End on a paper full of text and on its twin …"));
        // Gets the recorder as well as the engine, because it has to know which renders the viewer
        // asked for.
        KeyActionRun keys(application, viewer, engine, recorder, kPaperRuns);
        paperEnd = keys.endOnPapers(paper, paperTwin);
    }
    std::optional<LoopingOpenFigures> loopingOpen;
    if (!looping.isEmpty() && !ordinary.isEmpty() && !onePage.isEmpty()) {
        progress(QStringLiteral("opening a file after one whose page tree lists itself …"));
        LoopingOpenRun loopingRun(application, viewer, engine, kLoopingRuns);
        // The 1-page document is the one timed; the other two are what the engine is given before
        // it.
        loopingOpen = loopingRun.measure(looping, ordinary, onePage);
    }
    QList<ActionCostFigures> actionCosts;
    if (filter.accepts(kProcessorSection) && !fiveThousand.isEmpty()) {
        progress(QStringLiteral("processor time of End, Page Down and a zoom step …"));
        KeyActionRun keys(application, viewer, engine, recorder, kProcessorRuns);
        actionCosts = keys.actionCosts(fiveThousand);
    }
    // The measuring is over, and what follows just formats results already held in memory.
    controller.closePdf();

    // Printed with fputs and not as a format string, so percent signs in the report come out
    // unchanged.
    std::fputs(qPrintable(formatReport(environment, runs, onePageName, manyPagesName)), stdout);
    if (!copies.isEmpty())
        std::fputs(qPrintable(formatCopyReport(copies, copyRuns)), stdout);
    for (const QString& note : copyNotes)
        std::fprintf(stdout, "- %s.\n", qPrintable(note));
    if (!pacedRuns.isEmpty())
        std::fputs(qPrintable(formatPacedScrollReport(pacedRuns, readingSeconds)), stdout);
    if (reopening)
        std::fputs(qPrintable(formatReopenReport(*reopening)), stdout);
    if (!dialogRuns.isEmpty())
        std::fputs(qPrintable(formatDialogReport(dialogRuns)), stdout);
    // This report joins two sources: the actions timed in this process and the quits timed by the
    // launch part. Either is enough to print it, as happens for the comparisons when the launch
    // count is 0.
    if (!slowPageComparisons.isEmpty() || !launches.quits.isEmpty()) {
        const int repeats = documents.slowPageRepeats();
        // Filled by position, so the order has to follow the members of SlowPageSetting. The index
        // plus 1 is the page number readers know, and the shapes and the drawing time of one form
        // are multiplied by how often the page repeats it. The head start is read from default
        // settings, which the launch part leaves as they are.
        const SlowPageSetting setting{kSlowPageCount,
                                      SlowPageRun::kSlowPageIndex + 1,
                                      repeats * BenchmarkDocuments::kSlowFormShapes,
                                      documents.slowFormMs() * repeats,
                                      kSlowPageRuns,
                                      PdfDocumentView::kHandleMoveMs,
                                      launchOptions.runs,
                                      LaunchBenchmark::Settings().quitHeadStartMs};
        std::fputs(qPrintable(formatSlowPageReport(setting, slowPageComparisons, launches.quits)), stdout);
    }
    if (paperEnd)
        std::fputs(qPrintable(formatPaperEndReport(*paperEnd, kPaperRuns)), stdout);
    if (loopingOpen)
        std::fputs(qPrintable(formatLoopingOpenReport(*loopingOpen, LoopingOpenRun::kHeadStartMs, kLoopingRuns)),
                   stdout);
    if (!actionCosts.isEmpty())
        std::fputs(qPrintable(formatActionCostReport(actionCosts, manyPagesName, kProcessorRuns,
                                                     KeyActionRun::kSettleAfterMs)),
                   stdout);
    // The quits are not asked about here, because they were printed with the slow-page figures.
    if (!launches.launches.isEmpty() || !launches.memory.isEmpty() || !launches.survey.isEmpty())
        std::fputs(
            qPrintable(formatLaunchReport(launches.setting, launches.launches, launches.memory, launches.survey)),
            stdout);
    // Outside the condition above, so the reason is still printed when the launch part was skipped
    // and has no tables.
    for (const QString& note : launches.notes)
        std::fprintf(stdout, "- %s.\n", qPrintable(note));
    // Skipped sections and notes do not change the exit code.
    return 0;
}
