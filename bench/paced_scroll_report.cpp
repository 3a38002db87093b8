/*
 * Builds the Markdown in one string by walking the runs three times in their given order: a table
 * row for each, then a verdict for the runs at reading pace or slower, then the notes. The runs
 * arrive already measured; apart from unit conversion and rounding, the only thing decided here is
 * that verdict.
 */
#include "paced_scroll_report.h"

#include <QTextStream>

namespace {
constexpr double kReadingPace = 1.0;

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

QString pace(double screensPerSecond)
{
    // Two decimals below 10 and one from there up: 1 gives "1.00 screens/s", 12.34 gives "12.3
    // screens/s".
    return QStringLiteral("%1 screens/s").arg(screensPerSecond, 0, 'f', screensPerSecond < 10 ? 2 : 1);
}
}  // namespace

QString formatPacedScrollReport(const QList<DocumentFigures>& runs, double seconds)
{
    QString text;
    QTextStream out(&text);
    out << "\nScrolling from page 1 at a set pace, starting as soon as page 1 is sharp, for " << seconds
        << " s or to the end (one screen = the view's height; trackpad scroll events every 16 ms):\n\n"
        << "| Document | Pace | Achieved | Seconds | Pages passed | Frames | Frames with a blank page | "
           "after the first second | Peak page images |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const DocumentFigures& run : runs)
        out << "| " << run.name << " | " << pace(run.paceScreensPerSecond) << " | "
            << pace(run.achievedScreensPerSecond) << " | " << QString::number(run.scrollSeconds, 'f', 1) << " | "
            << run.scrolledPages << " | " << run.viewPaints.count() << " | " << run.framesWithBlankPage << " | "
            << run.framesWithBlankPageAfterFirstSecond << " | "
            << QStringLiteral("%1 MiB").arg(double(run.peakImageBytes) / (1024.0 * 1024.0), 0, 'f', 1) << " |\n";

    out << "\nScroll targets:\n\n";
    // Faster runs get no verdict. A run with no view paints counts as missed, because its zero
    // blank frames would only show that nothing was drawn.
    for (const DocumentFigures& run : runs)
        if (run.paceScreensPerSecond <= kReadingPace)
            out << "- Reading pace through " << run.name << ": " << run.framesWithBlankPageAfterFirstSecond
                << " frames with a blank page after the first second (none allowed): "
                << verdict(!run.viewPaints.isEmpty() && run.framesWithBlankPageAfterFirstSecond == 0) << ".\n";
    for (const DocumentFigures& run : runs)
        for (const QString& note : run.notes)
            out << "- " << run.name << ", " << pace(run.paceScreensPerSecond) << ": " << note << ".\n";
    return text;
}
