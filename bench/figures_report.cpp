/*
 * Formats benchmark figures as Markdown: a line on the environment, a table for opening, one for
 * scrolling, the comparison with the targets and the notes. formatReport() writes them in that
 * order into one string, with small helpers for single cells that put a dash where a time was not
 * measured. Without runs it stops after the environment line.
 */
#include "figures_report.h"

#include <QMetaEnum>
#include <QTextStream>

namespace {
constexpr double kTaskLimitMs = 16;
constexpr double kOpeningRatioLimit = 1.5;
constexpr double kImageLimitMiB = 100;

QString ms(double value)
{
    // Negative stands for a moment that never came, so 0 still prints as a time. Below 100 one
    // decimal is kept: 12.34 gives "12.3 ms", 250.4 gives "250 ms".
    if (value < 0)
        return QStringLiteral("—");
    return QStringLiteral("%1 ms").arg(value, 0, 'f', value < 100 ? 1 : 0);
}

QString mib(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString eventName(QEvent::Type type)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    // valueToKey() returns null for a value the enum does not name, such as an event type
    // registered at run time; the number is shown then.
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

QString task(const LongestTask& longest)
{
    // wallNs stays 0 until LongestTask::offer() has taken a task, so there is no type or CPU time
    // to show.
    if (longest.wallNs == 0)
        return QStringLiteral("—");
    return QStringLiteral("%1 (%2; CPU %3 UI thread, %4 process)")
        .arg(ms(longest.wallMs()), eventName(longest.type), ms(longest.cpuMs()), ms(longest.processCpuMs()));
}

QString medianAndP99(const DurationStats& stats)
{
    if (stats.isEmpty())
        return QStringLiteral("—");
    return QStringLiteral("%1 / %2").arg(ms(stats.medianMs()), ms(stats.percentileMs(99)));
}

const DocumentFigures* find(const QList<DocumentFigures>& runs, const QString& name)
{
    // The first run of that name wins. The pointer leads into the caller's list and holds only
    // while that list is unchanged.
    for (const DocumentFigures& run : runs)
        if (run.name == name)
            return &run;
    return nullptr;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}
}  // namespace

QString formatReport(const BenchmarkEnvironment& environment, const QList<DocumentFigures>& runs,
                     const QString& onePage, const QString& manyPages)
{
    QString text;
    QTextStream out(&text);
    out << "Qt " << environment.qtVersion << ", platform " << environment.platform << ", " << environment.cores
        << " cores, " << environment.buildType << " build, device pixel ratio " << environment.devicePixelRatio;
    // A default QSize is invalid, so this part is left out unless a size was filled in.
    if (environment.viewSize.isValid())
        out << ", document view " << environment.viewSize.width() << " × " << environment.viewSize.height()
            << " logical pixels";
    if (!environment.loadAverage.isEmpty())
        out << ", load average " << environment.loadAverage << " at the start";
    out << ".\n";
    if (runs.isEmpty())
        return text;  // only other parts of the benchmark were asked for
    out << "\n";

    out << "Opening (times from the `loadPdf` call):\n\n"
        << "| Document | Pages | Ready report | Page 1 drawn sharp | All page sizes known | Longest UI task | "
           "Longest UI stall |\n"
        << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const DocumentFigures& run : runs)
        out << "| " << run.name << " | " << run.pageCount << " | " << ms(run.readyMs) << " | " << ms(run.firstSharpMs)
            << " | " << ms(run.allSizesMs) << " | " << task(run.openingLongest) << " | " << ms(run.openingStallMs)
            << " |\n";
    // Runs that did not zoom to 100 %, or did not get sharp there, keep -1 and get no line.
    for (const DocumentFigures& run : runs)
        if (run.actualSizeSharpMs >= 0)
            out << "\n"
                << run.name << ": after `resetZoom` (100 %) the visible part was drawn sharp in "
                << ms(run.actualSizeSharpMs) << ".\n";

    out << "\nScrolling through the whole document, one trackpad scroll event per 16 ms frame:\n\n"
        << "| Document | Frames | Step | Pages/s | View paint median / p99 | Window frame median / p99 | "
           "Longest UI task | Tasks over 16 ms | Longest UI stall | Frames with a blank page | Peak page images | "
           "Paint at rest: time / CPU |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const DocumentFigures& run : runs) {
        // A run that painted nothing while scrolling, such as an opening alone or a document that
        // fits the view, gets no row.
        if (run.viewPaints.isEmpty())
            continue;
        // The check avoids dividing by zero when no scroll was timed; 39 pages in 19.5 s give 2.0.
        const double pagesPerSecond = run.scrollSeconds > 0 ? run.scrolledPages / run.scrollSeconds : 0;
        out << "| " << run.name << " | " << run.viewPaints.count() << " | " << run.scrollStepPx << " px | "
            << (pagesPerSecond > 0 ? QString::number(pagesPerSecond, 'f', 1) : QStringLiteral("—")) << " | "
            << medianAndP99(run.viewPaints) << " | " << medianAndP99(run.framePaints) << " | "
            << task(run.scrollLongest) << " | " << run.scrollTasks.countAboveMs(kTaskLimitMs) << " of "
            << run.scrollTasks.count() << " | " << ms(run.scrollStallMs) << " | " << run.framesWithBlankPage << " | "
            << mib(run.peakImageBytes) << " | " << ms(run.restingPaints.medianMs()) << " / "
            << ms(run.restingPaintsCpu.medianMs()) << " |\n";
    }

    out << "\nTargets:\n\n";
    const DocumentFigures* one = find(runs, onePage);
    const DocumentFigures* many = find(runs, manyPages);
    // Either pointer is null when no run has that name. The short document's time is the divisor,
    // so it has to be above 0, while 0 is allowed for the other.
    if (one && many && one->firstSharpMs > 0 && many->firstSharpMs >= 0) {
        // With 200 ms for the short document, 260 ms for the long one give 1.30 and meet the
        // limit, while 320 ms give 1.60 and miss it.
        const double ratio = many->firstSharpMs / one->firstSharpMs;
        out << "- Page 1 of " << many->name << " drawn sharp in " << ms(many->firstSharpMs) << ", "
            << QString::number(ratio, 'f', 2) << " × the " << ms(one->firstSharpMs) << " of " << one->name
            << " (at most " << kOpeningRatioLimit << " ×): " << verdict(ratio <= kOpeningRatioLimit) << ".\n";
    } else {
        out << "- Page 1 of the long document: not measured.\n";
    }
    double longestScrollTask = 0;
    qsizetype tasksOver = 0;
    qint64 peakBytes = 0;
    // The targets take all runs together: the slow tasks are summed, the longest task and the
    // image peak are the largest of any run. One slow task in one run is enough to miss the
    // target.
    for (const DocumentFigures& run : runs) {
        longestScrollTask = std::max(longestScrollTask, run.scrollLongest.wallMs());
        tasksOver += run.scrollTasks.countAboveMs(kTaskLimitMs);
        peakBytes = std::max(peakBytes, run.peakImageBytes);
    }
    out << "- UI-thread tasks over " << kTaskLimitMs << " ms while scrolling: " << tasksOver << ", the longest "
        << ms(longestScrollTask) << ": " << verdict(tasksOver == 0) << ".\n";
    // The limit is turned into bytes for the comparison, 100 × 1024 × 1024 = 104857600, and a peak
    // of exactly that still meets it.
    out << "- Page images at most " << mib(peakBytes) << " (at most " << kImageLimitMiB
        << " MiB): " << verdict(double(peakBytes) <= kImageLimitMiB * 1024 * 1024) << ".\n";

    bool anyNote = false;
    for (const DocumentFigures& run : runs) {
        for (const QString& note : run.notes) {
            // The heading is written with the first note found, so a report without notes has no
            // empty section.
            if (!anyNote)
                out << "\nNotes:\n\n";
            anyNote = true;
            out << "- " << run.name << ": " << note << ".\n";
        }
    }
    return text;
}
