/*
 * Turns the figures of a copy benchmark into Markdown: an introduction, a table with one row per
 * document, then a list of verdicts and notes. Durations and ratios pass through small helpers
 * that print a dash where nothing was measured, so a failed run leaves a gap in its row and not a
 * false number. The verdicts come from the same medians as the table.
 */
#include "copy_report.h"

#include <QTextStream>

namespace {
// The copy may take at most this much longer than reading the same text with the PDF module alone.
constexpr double kRatioLimit = 1.2;

// One decimal below 100 ms, none from there on: a median of 42.3 gives "42.3 ms", 250.4 gives "250
// ms".
QString ms(const DurationStats& stats)
{
    if (stats.isEmpty())
        return QStringLiteral("—");
    const double value = stats.medianMs();
    return QStringLiteral("%1 ms").arg(value, 0, 'f', value < 100 ? 1 : 0);
}

// CopyFigures::ratio() returns -1 when either side has no measurement, hence the dash for negative
// values.
QString ratio(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ×").arg(value, 0, 'f', 2);
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

void targets(QTextStream& out, const CopyFigures& row)
{
    // A document that was never copied gets no verdict; what went wrong stands among its notes.
    if (row.copy.isEmpty())
        return;
    // The test against 0 matters: without it, the -1 of a missing module reading would lie under
    // the limit and count as met.
    out << "- " << row.name << ": copied in " << ms(row.copy) << ", " << ratio(row.ratio())
        << " the module alone (at most " << kRatioLimit
        << " ×): " << verdict(row.ratio() >= 0 && row.ratio() <= kRatioLimit);
    // A targetMs of -1 means no time target. The division is in floating point, so 1500 prints as
    // 1.5 s.
    if (row.targetMs > 0)
        out << "; at most " << row.targetMs / 1000 << " s: " << verdict(row.copy.medianMs() <= row.targetMs);
    out << ".\n";
}
}  // namespace

QString formatCopyReport(const QList<CopyFigures>& figures, int runs)
{
    QString report;
    QTextStream out(&report);
    out << "\nCopying all text: the real document is opened in the window and left to settle (no preview and no "
        << "text of a page in view waited for during 0.5 s); then "
        << "Cmd+A and Cmd+C go to the view, and the time runs from Cmd+C until the clipboard holds the text. "
        << "Beside it, the same pages' text read in this process with the PDF module alone "
        << "(`QPdfDocument::getAllText` on every page of the loaded document) and with poppler's `pdftotext` (the "
        << "whole program, for reference; — where it is not installed). The jump is End, until the last page is "
        << "drawn, alone and right after Cmd+C. Medians of " << runs << " runs:\n\n"
        << "| Document | Pages | Characters | Copy | Longest UI task | Module alone | Copy / module | pdftotext | "
           "Jump alone | Jump while copying |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const CopyFigures& row : figures) {
        out << "| " << row.name << " | " << row.pageCount << " | " << row.characters << " | " << ms(row.copy) << " | "
            << ms(row.longestTask) << " | " << ms(row.moduleAlone) << " | " << ratio(row.ratio()) << " | "
            << ms(row.pdftotext) << " | " << ms(row.jumpAlone) << " | " << ms(row.jumpWhileCopying) << " |\n";
    }
    out << "\nCopy targets:\n\n";
    for (const CopyFigures& row : figures)
        targets(out, row);
    for (const CopyFigures& row : figures)
        for (const QString& note : row.notes)
            out << "- " << row.name << ": " << note << ".\n";
    return report;
}
