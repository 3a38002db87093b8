/*
 * Turns figures that were already measured into Markdown text. The helpers write to one stream
 * over one string, so the order in which formatSlowPageReport calls them is the order of the
 * report: tables, targets, notes. Medians and ratios come from the structs passed in; a negative
 * value stands for a missing figure, shows as a dash and counts as a missed target.
 */
#include "slow_page_report.h"

#include <QTextStream>

namespace {
// Both limits are printed in the target lines as well as checked there, so the text follows a
// change of value.
constexpr double kRatioLimit = 1.5;
constexpr double kQuitLimitMs = 500;

// The number of decimals is chosen before rounding: 42.37 gives "42.4 ms", 1234.6 gives "1235 ms",
// and 99.96 still gives "100.0 ms".
QString ms(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ms").arg(value, 0, 'f', value < 100 ? 1 : 0);
}

QString ratio(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ×").arg(value, 0, 'f', 2);
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

QString ofRuns(int count, int runs)
{
    return QStringLiteral("%1 of %2").arg(count).arg(runs);
}

void comparisonTable(QTextStream& out, const SlowPageSetting& setting, const QList<SlowPageComparison>& comparisons)
{
    // The 200 ms is plain text here and matches kSlowRenderHeadStartMs in slow_page_run.cpp;
    // change them together. The empty line before the header row is needed for Markdown to see a
    // table.
    out << "\nWhile a page takes seconds to draw: page " << setting.slowPageNumber << " of a " << setting.pageCount
        << "-page document draws " << setting.shapes << " small filled rectangles, which the PDF module draws in about "
        << ms(setting.drawMs) << " at preview size on this machine (the count is calibrated to take seconds on any "
        << "machine). The document is opened, and "
        << "once page 1 is drawn and the engine has been drawing page " << setting.slowPageNumber << " for 200 ms, the "
        << "action is taken. Times from the action to the end of the view's paint that first shows its result "
        << "drawn, median of " << setting.runs << " runs each, alternating with the same action on the same "
        << "document without the slow page. A jump includes the view's " << setting.moveMs << " ms move to the "
        << "page:\n\n"
        << "| Action | With the slow page | Without it | Ratio | Slow page still being drawn at the action | "
           "Helper ended to stop it |\n"
        << "|---|---:|---:|---:|---:|---:|\n";
    // The counts are out of all runs, the medians only out of runs that reached their end: with 10
    // runs and 2 timeouts on the slow side, its median covers 8 values beside "… of 10".
    for (const SlowPageComparison& comparison : comparisons)
        out << "| " << comparison.action << " | " << ms(comparison.slowMedianMs()) << " | "
            << ms(comparison.twinMedianMs()) << " | " << ratio(comparison.ratio()) << " | "
            << ofRuns(comparison.slowPagePending, comparison.runs) << " | "
            << ofRuns(comparison.helperEnded, comparison.runs) << " |\n";
}

void quitTable(QTextStream& out, const SlowPageSetting& setting, const QList<QuitFigures>& quits)
{
    out << "\nQuitting while page 1 is being drawn (`orvalis-viewer FILE` on Xvfb; page 1 of the " << setting.pageCount
        << "-page document is the slow page), asked to end " << setting.quitHeadStartMs << " ms after its window "
        << "showed. Times from the request until the program, and the program and its helper process, had "
        << "ended (a zombie waiting to be reaped counts as ended), median and slowest of " << setting.quitRuns
        << " launches. The last column: launches in which the helper used more than a third of a core in the "
        << "200 ms before the request, that is, was still drawing:\n\n"
        << "| Document | Asked by | Program ended | Program and helper ended | Slowest | Helper busy when "
           "asked |\n"
        << "|---|---|---:|---:|---:|---:|\n";
    for (const QuitFigures& quit : quits)
        out << "| " << quit.document << " | " << quit.request << " | " << ms(quit.programEndedMedianMs()) << " | "
            << ms(quit.allEndedMedianMs()) << " | " << ms(quit.allEndedSlowestMs()) << " | "
            << ofRuns(quit.helperBusy, quit.runs) << " |\n";
}

void targets(QTextStream& out, const QList<SlowPageComparison>& comparisons, const QList<QuitFigures>& quits)
{
    // The verdict uses the unrounded ratio, so 1.504 prints as "1.50 ×" and is missed. The test
    // for > 0 keeps the −1 of a missing ratio from passing as a small one.
    for (const SlowPageComparison& comparison : comparisons)
        out << "- " << comparison.action << ": " << ratio(comparison.ratio()) << " the time without the slow page "
            << "(at most " << kRatioLimit
            << " ×): " << verdict(comparison.ratio() > 0 && comparison.ratio() <= kRatioLimit) << ".\n";
    for (const QuitFigures& quit : quits) {
        // Only this kind of request has a target; the others appear in the table alone. The label
        // is matched exactly, so whatever fills QuitFigures::request must use the same words.
        if (quit.request != QStringLiteral("window closed"))
            continue;
        // The slowest launch decides, not the median: a single launch of 600 ms misses the target
        // even when the median is 100 ms.
        const double slowest = quit.allEndedSlowestMs();
        out << "- Quit with " << quit.document << ", window closed: program and helper ended within " << ms(slowest)
            << " in every launch (at most " << kQuitLimitMs
            << " ms): " << verdict(slowest >= 0 && slowest <= kQuitLimitMs) << ".\n";
    }
}

// Must follow targets() directly: with no empty line between, the notes continue its bullet list.
void notes(QTextStream& out, const QList<SlowPageComparison>& comparisons)
{
    for (const SlowPageComparison& comparison : comparisons)
        for (const QString& note : comparison.notes)
            out << "- " << comparison.action << ": " << note << ".\n";
}
}  // namespace

// An empty list drops its table, while the targets heading is written in any case.
QString formatSlowPageReport(const SlowPageSetting& setting, const QList<SlowPageComparison>& comparisons,
                             const QList<QuitFigures>& quits)
{
    QString text;
    QTextStream out(&text);
    if (!comparisons.isEmpty())
        comparisonTable(out, setting, comparisons);
    if (!quits.isEmpty())
        quitTable(out, setting, quits);
    out << "\nSlow-page targets:\n\n";
    targets(out, comparisons, quits);
    notes(out, comparisons);
    return text;
}
