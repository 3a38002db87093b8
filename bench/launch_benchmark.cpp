#include "launch_benchmark.h"

#include "duration_stats.h"
#include "private_display.h"

#include <QDir>
#include <algorithm>

namespace {
constexpr int kMemoryRuns = 3;

double medianOf(const QList<double>& milliseconds)
{
    DurationStats stats;
    for (double value : milliseconds)
        stats.add(qint64(value * 1e6));
    return stats.isEmpty() ? -1 : stats.medianMs();
}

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
}  // namespace

double LaunchFigures::viewerMedianMs() const
{
    return medianOf(viewerMs);
}

double LaunchFigures::bareMedianMs() const
{
    return medianOf(bareMs);
}

double LaunchFigures::viewerToolbarMedianMs() const
{
    return medianOf(viewerToolbarMs);
}

double LaunchFigures::ratio() const
{
    const double viewer = viewerMedianMs();
    const double bare = bareMedianMs();
    return viewer > 0 && bare > 0 ? viewer / bare : -1;
}

LaunchBenchmark::LaunchBenchmark(PrivateDisplay& display, const QString& workFolder, Settings settings,
                                 Progress progress)
    : _marked(QDir(workFolder).filePath(QStringLiteral("marked"))),
      _timer(display, display.environment(runtimeFolder(workFolder))),
      _settings(settings),
      _progress(std::move(progress))
{
}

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
    if (marked.isEmpty()) {
        _progress(QStringLiteral("could not lay the marker over %1").arg(name));
        return figures;
    }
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
        ++figures.runs;
        _progress(QStringLiteral("  launch %1: viewer %2 (toolbar %3), bare stack %4")
                      .arg(i + 1)
                      .arg(shownText(viewer.shownMs), shownText(viewer.toolbarMs), shownText(bare.shownMs)));
    }
    return figures;
}

MemoryFigures LaunchBenchmark::medianResident(const QString& program, const QString& document,
                                             const QStringList& command, LaunchTimer::Until until)
{
    QList<double> settled;
    QList<double> peak;
    for (int i = 0; i < kMemoryRuns; ++i) {
        const LaunchTiming timing = _timer.run(command, _settings.limitMs, until, _settings.settleMs);
        if (timing.residentKiB >= 0) {
            settled << double(timing.residentKiB);
            peak << double(timing.peakResidentKiB);
        }
    }
    MemoryFigures figures{program, document};
    if (!settled.isEmpty()) {
        figures.residentKiB = qint64(medianOf(settled));
        figures.peakResidentKiB = qint64(medianOf(peak));
    }
    return figures;
}

QList<MemoryFigures> LaunchBenchmark::memory(const QString& name, const QString& path)
{
    QList<MemoryFigures> figures;
    const QString viewer = QStringLiteral("Orvalis Viewer");
    figures << medianResident(viewer, QString(), {viewerProgram()}, LaunchTimer::Until::Window);
    const QString marked = _marked.marked(path, name);
    if (marked.isEmpty())
        return figures;
    figures << medianResident(viewer, name, {viewerProgram(), marked}, LaunchTimer::Until::Marker);
    figures << medianResident(QStringLiteral("Bare stack"), name, {bareStackProgram(), marked},
                              LaunchTimer::Until::Marker);
    return figures;
}

QList<SurveyEntry> LaunchBenchmark::survey(const QString& folder)
{
    QList<SurveyEntry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        SurveyEntry entry{file.fileName(), file.absoluteFilePath()};
        const QString marked = _marked.marked(entry.path, QStringLiteral("corpus-") + file.completeBaseName());
        if (!marked.isEmpty())
            entry.bareMs = _timer.run({bareStackProgram(), marked}, _settings.surveyLimitMs).shownMs;
        entries << entry;
        _progress(QStringLiteral("survey %1/%2: %3 %4")
                      .arg(entries.size())
                      .arg(files.size())
                      .arg(entry.name, entry.bareMs >= 0 ? QString::number(entry.bareMs, 'f', 0) + QStringLiteral(" ms")
                                                         : QStringLiteral("not shown")));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SurveyEntry& a, const SurveyEntry& b) { return a.bareMs > b.bareMs; });
    return entries;
}
