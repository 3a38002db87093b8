/*
 * Decides which launch figures are taken and in what order, and leaves the measuring itself to
 * LaunchBenchmark. measureLaunches checks the preconditions, brings up the private display, picks
 * the corpus documents and then hands over to launchAll, which times launches, reads memory and
 * finishes with the quits. The helpers add to one shared LaunchResults, so the corpus has to be
 * chosen before launchAll reads it. A precondition that fails ends the work early with a note
 * instead of an error.
 */
#include "launch_run.h"

#include "private_display.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>

namespace {
// Used both to start the private X server and to fill in the report's setting, so the two cannot
// disagree.
const QSize kScreen(1280, 1024);
// Long enough for every page size of the 20 000 pages to be read, four times the 5 000 pages' read.
constexpr int kTwentyThousandSettleMs = 12000;

// Settles the names first, from the options or from a survey, and then looks them up in the
// folder. A name without a file becomes a note and the rest go on; a file that does not load stays
// in the list with a page count of 0.
QList<CorpusDocument> chooseCorpus(const LaunchOptions& options, LaunchBenchmark& benchmark, LaunchResults& results)
{
    QStringList names = options.corpusFiles;
    // A survey replaces the names given in the options.
    if (options.surveyCorpus) {
        names.clear();
        results.survey = benchmark.survey(options.corpusFolder);
        // Takes the first timed entries, so it depends on the survey being sorted slowest first.
        // Files that never showed page 1 are passed over.
        for (const SurveyEntry& entry : results.survey)
            if (entry.bareMs >= 0 && names.size() < options.corpusPick)
                names << entry.name;
        // Tells the number actually found, which is below corpusPick when too few files showed
        // page 1.
        results.setting.corpusChoice =
            QStringLiteral("the %1 slowest for the bare stack in a survey of the folder").arg(names.size());
    } else {
        results.setting.corpusChoice =
            QStringLiteral("the slowest for the bare stack in a survey of the folder, named with --corpus-files");
    }
    QList<CorpusDocument> documents;
    for (const QString& name : names) {
        const QString path = QDir(options.corpusFolder).filePath(name);
        if (QFileInfo::exists(path))
            documents << CorpusDocument{name, path, pdfPageCount(path)};
        else
            results.notes << QStringLiteral("%1 is not in the corpus folder").arg(name);
    }
    return documents;
}

// Measures each way of quitting on the slow document and directly afterwards on its twin, which
// gives four entries: close slow, close twin, terminate slow, terminate twin. The name filter is
// not consulted here; the caller leaves the paths empty to skip this part.
void quitAll(const LaunchOptions& options, LaunchBenchmark& benchmark, LaunchResults& results,
             const std::function<void(const QString&)>& progress)
{
    if (options.slowFirstPage.isEmpty() || options.slowFirstPageTwin.isEmpty())
        return;
    const QString slow = QStringLiteral("page 1 slow to draw");
    const QString twin = QStringLiteral("the same without it");
    for (const QuitTimer::Request request : {QuitTimer::Request::CloseWindow, QuitTimer::Request::Terminate}) {
        progress(QStringLiteral("quitting while page 1 is drawn …"));
        results.quits << benchmark.quit(slow, options.slowFirstPage, request);
        progress(QStringLiteral("quitting without the slow page …"));
        results.quits << benchmark.quit(twin, options.slowFirstPageTwin, request);
    }
}

void launchAll(const LaunchOptions& options, LaunchBenchmark& benchmark, LaunchResults& results,
               const std::function<void(const QString&)>& progress)
{
    // The generated documents come first and carry page counts known from how they were made; the
    // corpus documents follow with the counts read from the files.
    QList<CorpusDocument> documents;
    if (!options.onePage.isEmpty())
        documents << CorpusDocument{QStringLiteral("1 page"), options.onePage, 1};
    if (!options.fiveThousandPages.isEmpty())
        documents << CorpusDocument{QStringLiteral("5 000 pages"), options.fiveThousandPages, 5000};
    documents << results.corpus;
    for (const CorpusDocument& document : documents) {
        if (!options.filter.accepts(document.name))
            continue;
        progress(QStringLiteral("launching with %1 …").arg(document.name));
        results.launches << benchmark.firstPage(document.name, document.path, document.pageCount);
    }
    // The same text as the launch entry above, so one filter selects both the launch and the
    // memory figures of this document.
    const QString memoryName = QStringLiteral("5 000 pages");
    if (!options.fiveThousandPages.isEmpty() && options.filter.accepts(memoryName)) {
        progress(QStringLiteral("memory of the program and its helper …"));
        results.memory = benchmark.memory(memoryName, options.fiveThousandPages);
    }
    const QString largerName = QStringLiteral("20 000 pages");
    if (!options.twentyThousandPages.isEmpty() && options.filter.accepts(largerName)) {
        progress(QStringLiteral("memory of the program and its helper with 20 000 pages …"));
        QList<MemoryFigures> larger =
            benchmark.memory(largerName, options.twentyThousandPages, kTwentyThousandSettleMs, false);
        // Keeps these rows in the memory table but out of the list of targets, whose limit is not
        // applied to this document.
        for (MemoryFigures& figures : larger)
            figures.hasTarget = false;
        results.memory << larger;
    }
    quitAll(options, benchmark, results, progress);
}
}  // namespace

// A failed load gives 0, which longestDocument in main.cpp passes over when it looks for something
// to scroll.
int pdfPageCount(const QString& path)
{
    QPdfDocument document;
    return document.load(path) == QPdfDocument::Error::None ? document.pageCount() : 0;
}

LaunchResults measureLaunches(const LaunchOptions& options, const std::function<void(const QString&)>& progress)
{
    LaunchResults results;
    // Filled in before the first early return, so that even skipped results carry the screen and
    // the run count.
    results.setting.screen = kScreen;
    results.setting.runs = options.runs;
    // Skipping was asked for here, so no note is left. The memory, survey and quit figures fall
    // away with the launches.
    if (options.runs <= 0)
        return results;
    if (!PrivateDisplay::isAvailable() || !MarkedDocuments::isAvailable()) {
        results.notes << QStringLiteral("launch figures skipped: Xvfb or qpdf is not installed");
        return results;
    }
    // Declared before the benchmark that is given it, so it is destroyed after the benchmark.
    PrivateDisplay display;
    if (!display.start(kScreen)) {
        results.notes << QStringLiteral("launch figures skipped: the private X server did not start");
        return results;
    }
    const LaunchBenchmark::Settings settings{options.runs};
    // Taken from the settings in use, so that the report quotes the settling time the benchmark
    // was given.
    results.setting.memorySettleMs = settings.settleMs;
    LaunchBenchmark benchmark(display, options.workFolder, settings, progress);
    // Without the folder both corpus texts stay empty, and the report then leaves out its corpus
    // line.
    if (QFileInfo(options.corpusFolder).isDir()) {
        results.setting.corpusFolder = options.corpusFolder;
        results.corpus = chooseCorpus(options, benchmark, results);
    }
    launchAll(options, benchmark, results, progress);
    return results;
}
