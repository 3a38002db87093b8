/*
 * Turns finished launch figures into Markdown text. formatLaunchReport streams its sections into
 * one string in a fixed order, leaves out a section that has no figures, and closes with the
 * verdicts on the targets. The table writers append to that same stream, and the small formatters
 * beneath them turn single values into cells. A negative number stands for "no figure" and comes
 * out as a dash, so the order of the checks against zero matters when the targets are judged.
 */
#include "launch_report.h"

#include <QStringList>
#include <QTextStream>

namespace {
// Inclusive, and compared with the unrounded ratio: 1.0 is met, while 1.004 prints as "1.00 ×" and
// is missed.
constexpr double kLaunchRatioLimit = 1.0;
// Compared in KiB after multiplying by 1024, so the limit is 87040 KiB and a total of exactly that
// much still meets it.
constexpr double kMemoryLimitMiB = 85;
constexpr int kSurveyRows = 10;

// Rounds to whole milliseconds, so 412.6 gives "413 ms". Zero is a real time; negative values give
// the dash.
QString ms(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ms").arg(value, 0, 'f', 0);
}

QString ratio(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ×").arg(value, 0, 'f', 2);
}

// Takes KiB and divides in floating point to keep one decimal: 87552 KiB gives "85.5 MiB".
QString mib(qint64 kib)
{
    return kib < 0 ? QStringLiteral("—") : QStringLiteral("%1 MiB").arg(double(kib) / 1024.0, 0, 'f', 1);
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

// Sets the number of recorded times against the number of launches, so 4 times from 5 launches
// read "4 of 5" and the reader sees how many values a median stands on.
QString shown(const QList<double>& times, int runs)
{
    return QStringLiteral("%1 of %2").arg(times.size()).arg(runs);
}

void launchTable(QTextStream& out, const QList<LaunchFigures>& launches)
{
    // The heading, the alignment row and the cells written below must keep the same seven columns
    // in the same order.
    out << "| Document | Pages | Orvalis Viewer | Bare stack | Ratio | Page 1 shown: viewer / bare stack | Viewer's "
           "toolbar drawn |\n"
        << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const LaunchFigures& launch : launches)
        out << "| " << launch.name << " | " << launch.pageCount << " | " << ms(launch.viewerMedianMs()) << " | "
            << ms(launch.bareMedianMs()) << " | " << ratio(launch.ratio()) << " | "
            << shown(launch.viewerMs, launch.runs) << " / " << shown(launch.bareMs, launch.runs) << " | "
            << ms(launch.viewerToolbarMedianMs()) << " |\n";
}

void memoryTable(QTextStream& out, const QList<MemoryFigures>& memory)
{
    out << "| Program | Document | Pss: program | Pss: helper | Pss: together, settled | Together, peak while "
           "opening |\n|---|---|---:|---:|---:|---:|\n";
    // An empty document name marks the program measured with no file open, which needs a text of
    // its own to keep the cell from being blank.
    for (const MemoryFigures& figures : memory)
        out << "| " << figures.program << " | "
            << (figures.document.isEmpty() ? QStringLiteral("none (empty window)") : figures.document) << " | "
            << mib(figures.programKiB) << " | " << mib(figures.helperKiB) << " | " << mib(figures.totalKiB) << " | "
            << mib(figures.peakTotalKiB) << " |\n";
}

void surveyTable(QTextStream& out, const QList<SurveyEntry>& survey)
{
    qsizetype opened = 0;
    // Counts over the whole survey, not just the rows listed below. A negative time means the file
    // never showed page 1.
    for (const SurveyEntry& entry : survey)
        opened += entry.bareMs >= 0 ? 1 : 0;
    out << "Corpus survey: the bare stack's time to page 1, one launch per file; " << opened << " of " << survey.size()
        << " files showed page 1. The slowest:\n\n| File | Bare stack |\n|---|---:|\n";
    // Ends at the first negative time as well as after ten rows, so it relies on the list being
    // sorted slowest first with the failures last. Seven timed files followed by three failures
    // give seven rows.
    for (qsizetype i = 0; i < survey.size() && i < kSurveyRows && survey[i].bareMs >= 0; ++i)
        out << "| " << survey[i].name << " | " << ms(survey[i].bareMs) << " |\n";
}

void targets(QTextStream& out, const QList<LaunchFigures>& launches, const QList<MemoryFigures>& memory)
{
    // The test for a ratio above 0 is needed because the −1 of a launch without a figure would
    // otherwise pass as being below the limit; such a launch reads "—" and "missed".
    for (const LaunchFigures& launch : launches)
        out << "- Launch to page 1 of " << launch.name << ": " << ratio(launch.ratio()) << " the bare stack (at most "
            << kLaunchRatioLimit << " ×): " << verdict(launch.ratio() > 0 && launch.ratio() <= kLaunchRatioLimit)
            << ".\n";
    // Judges the viewer's own rows with a document open. The program name has to match the text
    // stored in the figures exactly, and hasTarget lets a measurement appear in the table without
    // being held to the limit.
    for (const MemoryFigures& figures : memory)
        if (figures.program == QStringLiteral("Orvalis Viewer") && !figures.document.isEmpty() && figures.hasTarget)
            out << "- Memory (Pss of the program and its helper together) with " << figures.document
                << " open: " << mib(figures.totalKiB) << " (at most " << kMemoryLimitMiB
                << " MiB): " << verdict(figures.totalKiB > 0 && double(figures.totalKiB) <= kMemoryLimitMiB * 1024)
                << ".\n";
}
}  // namespace

QString formatLaunchReport(const LaunchSetting& setting, const QList<LaunchFigures>& launches,
                           const QList<MemoryFigures>& memory, const QList<SurveyEntry>& survey)
{
    QString text;
    // The stream appends straight to `text`, which is declared first so that it outlives the
    // stream.
    QTextStream out(&text);
    if (!launches.isEmpty()) {
        out << "\nLaunch to page 1 on screen, from process start (`orvalis-viewer FILE` against the bare stack, "
            << "median of " << setting.runs << " launches each, alternating; Xvfb " << setting.screen.width() << " × "
            << setting.screen.height() << "). The last column: until the top 52 rows of the viewer's "
            << "window also showed its toolbar's controls (icons, title, buttons), median of the same launches:\n\n";
        launchTable(out, launches);
    }
    if (!setting.corpusChoice.isEmpty())
        out << "\nCorpus documents (" << setting.corpusFolder << "): " << setting.corpusChoice << ".\n";
    if (!memory.isEmpty()) {
        // The 20 ms and the 3 launches are fixed words here, so a change to the polling interval
        // in the launch timer has to be repeated in this text. The settling time does come from
        // the setting, with 2500 ms printed as 2.5 s.
        out << "\nMemory: the proportional set size (Pss, from /proc/PID/smaps_rollup) of the program and of its "
            << "child processes (the engine's helper, orvalis-pdf-helper), read every 20 ms for "
            << setting.memorySettleMs / 1000.0 << " s after the window, or page 1, showed: the last reading, once "
            << "opening has settled (every page size read), and the highest total (median of 3 launches). Pss "
            << "divides each shared page among the processes that map it, this benchmark included, which loads "
            << "the same Qt libraries:\n\n";
        memoryTable(out, memory);
        // Documents read for longer or shorter than the text above says. Several programs can have
        // a row for the same document, so each name is taken once.
        QStringList longer;
        for (const MemoryFigures& figures : memory)
            if (figures.settleMs != setting.memorySettleMs && !longer.contains(figures.document))
                longer << figures.document;
        for (const QString& document : longer)
            for (const MemoryFigures& figures : memory)
                if (figures.document == document) {
                    out << "\n"
                        << document << ": read for " << figures.settleMs / 1000.0 << " s after page 1 "
                        << "showed, long enough for every page size to be read; the peak is the highest total "
                        << "while the document opened and its page sizes were read.\n";
                    // The first row of the document supplies the time; going on would repeat the
                    // paragraph for its other rows.
                    break;
                }
    }
    if (!survey.isEmpty()) {
        out << "\n";
        surveyTable(out, survey);
    }
    out << "\nLaunch targets:\n\n";
    targets(out, launches, memory);
    return text;
}
