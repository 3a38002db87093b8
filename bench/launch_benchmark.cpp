/*
 * Launches the viewer and the bare stack as separate processes and turns their timings into
 * figures for launch, memory, quitting and a folder survey. Launch, memory and survey runs first
 * pass the document through `_marked` and give the program the resulting copy, while quitting uses
 * the document's own path. A timing below zero means the event was not seen, so it is left out of
 * the lists that medians are taken from. Progress text goes out through `_progress`, which is
 * called unchecked and so must hold a callable.
 */
#include "launch_benchmark.h"

#include "duration_stats.h"
#include "private_display.h"

#include <QDir>
#include <algorithm>

namespace {
constexpr int kMemoryRuns = 3;

// Both timers get their environment from this one folder, so the constructor calls this twice.
// That works because `mkpath` accepts a folder that already exists. Permissions are set
// afterwards, since a new folder starts with the process's default ones.
QString runtimeFolder(const QString& workFolder)
{
    const QString folder = QDir(workFolder).filePath(QStringLiteral("runtime"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString shownText(double ms)
{
    return ms >= 0 ? QStringLiteral("%1 ms").arg(ms, 0, 'f', 0) : QStringLiteral("not shown");
}
// `asked` is tested first so that a run in which no quit request went out is not reported as a
// program that failed to end.
QString endedText(bool asked, double ms)
{
    if (!asked)
        return QStringLiteral("not asked (no window)");
    return ms >= 0 ? QStringLiteral("%1 ms").arg(ms, 0, 'f', 0) : QStringLiteral("not ended");
}
}  // namespace

double LaunchFigures::ratio() const
{
    return DurationStats::ratioOf(viewerMedianMs(), bareMedianMs());
}

// One run that missed the limit voids the result: with 5 runs and 4 times in the list this gives
// −1, not the slowest of the 4. The empty check covers zero runs, where 0 < 0 is false and
// `max_element` would have nothing to point at.
double QuitFigures::allEndedSlowestMs() const
{
    if (allEndedMs.size() < runs || allEndedMs.isEmpty())
        return -1;
    return *std::max_element(allEndedMs.cbegin(), allEndedMs.cend());
}

LaunchBenchmark::LaunchBenchmark(PrivateDisplay& display, const QString& workFolder, Settings settings,
                                 Progress progress)
    : _marked(QDir(workFolder).filePath(QStringLiteral("marked"))),
      _timer(display, display.environment(runtimeFolder(workFolder))),
      _quitTimer(display, display.environment(runtimeFolder(workFolder))),
      _settings(settings),
      _progress(std::move(progress))
{}

QString LaunchBenchmark::viewerProgram()
{
    return QStringLiteral(ORVALIS_VIEWER_PROGRAM);
}

QString LaunchBenchmark::bareStackProgram()
{
    return QStringLiteral(ORVALIS_BARE_STACK_PROGRAM);
}

LaunchFigures LaunchBenchmark::firstPage(const QString& name, const QString& path, int pageCount)
{
    LaunchFigures figures;
    figures.name = name;
    figures.pageCount = pageCount;
    const QString marked = _marked.marked(path, name);
    // Returning here leaves `runs` at 0 and both lists empty, which tells a document that could
    // not be prepared from one that was launched but never shown.
    if (marked.isEmpty()) {
        _progress(QStringLiteral("could not lay the marker over %1").arg(name));
        return figures;
    }
    // The programs take turns within each pass, so a slow drift in the machine's load falls on
    // both rather than on one.
    for (int i = 0; i < _settings.runs; ++i) {
        const LaunchTiming viewer =
            _timer.run({viewerProgram(), marked}, _settings.limitMs, LaunchTimer::Until::MarkerAndToolbar);
        const LaunchTiming bare = _timer.run({bareStackProgram(), marked}, _settings.limitMs);
        if (viewer.shownMs >= 0)
            figures.viewerMs << viewer.shownMs;
        if (bare.shownMs >= 0)
            figures.bareMs << bare.shownMs;
        if (viewer.toolbarMs >= 0)
            figures.viewerToolbarMs << viewer.toolbarMs;
        // Counted whether or not anything showed, so a list shorter than `runs` reveals the failed
        // launches.
        ++figures.runs;
        _progress(QStringLiteral("  launch %1: viewer %2 (toolbar %3), bare stack %4")
                      .arg(i + 1)
                      .arg(shownText(viewer.shownMs), shownText(viewer.toolbarMs), shownText(bare.shownMs)));
    }
    return figures;
}

MemoryFigures LaunchBenchmark::medianMemory(const QString& program, const QString& document, const QStringList& command,
                                            LaunchTimer::Until until, int settleMs)
{
    QList<double> programKiB;
    QList<double> helperKiB;
    QList<double> totalKiB;
    QList<double> peakKiB;
    for (int i = 0; i < kMemoryRuns; ++i) {
        const LaunchTiming timing = _timer.run(command, _settings.limitMs, until, settleMs);
        // A run without a reading for the program is dropped whole, including its peak.
        if (timing.memory.programKiB < 0)
            continue;
        programKiB << double(timing.memory.programKiB);
        // A missing helper is skipped, not counted as 0, which would pull the helper's median
        // down.
        if (timing.memory.childrenKiB >= 0)
            helperKiB << double(timing.memory.childrenKiB);
        totalKiB << double(timing.memory.totalKiB());
        peakKiB << double(timing.peakTotalKiB);
    }
    // Each median is taken on its own, so the figures can come from different runs and need not
    // add up. Fields whose list stayed empty keep their −1.
    MemoryFigures figures{program, document};
    figures.settleMs = settleMs;
    if (!programKiB.isEmpty()) {
        figures.programKiB = qint64(DurationStats::medianOfMs(programKiB));
        figures.totalKiB = qint64(DurationStats::medianOfMs(totalKiB));
        figures.peakTotalKiB = qint64(DurationStats::medianOfMs(peakKiB));
    }
    if (!helperKiB.isEmpty())
        figures.helperKiB = qint64(DurationStats::medianOfMs(helperKiB));
    return figures;
}

// Entries come in a fixed order: empty window if wanted, viewer, bare stack. If the marker cannot
// be laid, only the empty window's entry, or nothing, is returned.
QList<MemoryFigures> LaunchBenchmark::memory(const QString& name, const QString& path, int settleMs,
                                             bool withEmptyWindow)
{
    if (settleMs < 0)
        settleMs = _settings.settleMs;
    QList<MemoryFigures> figures;
    const QString viewer = QStringLiteral("Orvalis Viewer");
    if (withEmptyWindow)
        figures << medianMemory(viewer, QString(), {viewerProgram()}, LaunchTimer::Until::Window, settleMs);
    const QString marked = _marked.marked(path, name);
    if (marked.isEmpty())
        return figures;
    figures << medianMemory(viewer, name, {viewerProgram(), marked}, LaunchTimer::Until::Marker, settleMs);
    figures << medianMemory(QStringLiteral("Bare stack"), name, {bareStackProgram(), marked},
                            LaunchTimer::Until::Marker, settleMs);
    return figures;
}

QuitFigures LaunchBenchmark::quit(const QString& name, const QString& path, QuitTimer::Request request)
{
    QuitFigures figures;
    figures.document = name;
    figures.request = request == QuitTimer::Request::CloseWindow ? QStringLiteral("window closed")
                                                                 : QStringLiteral("SIGTERM to the program");
    for (int i = 0; i < _settings.runs; ++i) {
        const QuitTiming timing =
            _quitTimer.run({viewerProgram(), path}, request, _settings.quitHeadStartMs, _settings.quitLimitMs);
        // Every launch counts, even one that was never asked or did not end. `allEndedSlowestMs`
        // relies on this to notice a missing time.
        ++figures.runs;
        figures.withHelper += timing.children > 0 ? 1 : 0;
        figures.helperBusy += timing.childBusy ? 1 : 0;
        if (timing.programEndedMs >= 0)
            figures.programEndedMs << timing.programEndedMs;
        if (timing.allEndedMs >= 0)
            figures.allEndedMs << timing.allEndedMs;
        _progress(QStringLiteral("  quit %1 (%2): %3 the program, %4 with its helper%5")
                      .arg(i + 1)
                      .arg(figures.request, endedText(timing.asked, timing.programEndedMs),
                           endedText(timing.asked, timing.allEndedMs),
                           timing.childBusy ? QStringLiteral(", which was drawing") : QString()));
    }
    return figures;
}

QList<SurveyEntry> LaunchBenchmark::survey(const QString& folder)
{
    QList<SurveyEntry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        SurveyEntry entry{file.fileName(), file.absoluteFilePath()};
        // The prefix keeps the survey's names apart from those passed to `firstPage` and `memory`,
        // which share `_marked`.
        const QString marked = _marked.marked(entry.path, QStringLiteral("corpus-") + file.completeBaseName());
        // A file that could not be marked is still listed, with `bareMs` at its default of −1.
        if (!marked.isEmpty())
            entry.bareMs = _timer.run({bareStackProgram(), marked}, _settings.surveyLimitMs).shownMs;
        entries << entry;
        // Name and time go into one `arg` call, so a file name containing "%4" is not itself taken
        // for a placeholder.
        _progress(QStringLiteral("survey %1/%2: %3 %4")
                      .arg(entries.size())
                      .arg(files.size())
                      .arg(entry.name, entry.bareMs >= 0 ? QString::number(entry.bareMs, 'f', 0) + QStringLiteral(" ms")
                                                         : QStringLiteral("not shown")));
    }
    // Descending order puts files that were not shown last: 900, 120, −1. The stable sort keeps
    // ties in the name order of the folder listing.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SurveyEntry& a, const SurveyEntry& b) { return a.bareMs > b.bareMs; });
    return entries;
}
