/*
 * Turns the readings of a ReopenRun into Markdown: a table with one row per reading, the average
 * growth per pass after the first, then failed opens, document names and notes. The small helpers
 * format the cells and share one convention: sizes are in KiB, and a negative figure means that it
 * is not known.
 */
#include "reopen_report.h"

#include <QTextStream>

namespace {
QString mib(qint64 kib)
{
    // 1536 gives "1.5 MiB", −1 a dash.
    return kib < 0 ? QStringLiteral("—") : QStringLiteral("%1 MiB").arg(double(kib) / 1024.0, 0, 'f', 1);
}

QString signedMib(qint64 kib)
{
    // A minus sign comes with the number itself, so just the plus is added: 512 gives "+0.50 MiB",
    // −256 "-0.25 MiB" and 0 "0.00 MiB".
    return QStringLiteral("%1%2 MiB").arg(kib > 0 ? "+" : "").arg(double(kib) / 1024.0, 0, 'f', 2);
}

QString count(int value)
{
    return value < 0 ? QStringLiteral("—") : QString::number(value);
}

qint64 total(qint64 program, qint64 helper)
{
    // A helper without a reading adds nothing, but without the program's figure there is no sum:
    // 2048 and −1 give 2048, −1 and 500 give −1.
    return program < 0 ? -1 : program + qMax<qint64>(helper, 0);
}

qint64 change(qint64 now, qint64 before)
{
    // An unknown figure on either side counts as no change, so that the −1 marker never enters the
    // subtraction.
    return now < 0 || before < 0 ? 0 : now - before;
}
}  // namespace

QString formatReopenReport(const ReopenFigures& figures)
{
    QString text;
    QTextStream out(&text);
    out << "\nMemory after many documents: the same " << figures.documents.size() << " real documents opened one "
        << "after another, " << figures.passes << " passes, each until page 1 was sharp, every page size known and "
        << "the renders it asked for drawn; read with no document open, before the first pass and after each"
        << (figures.trimmed ? " (the program's heap trimmed before each reading)" : "") << ". From "
        << "/proc/PID/smaps_rollup: RSS, Pss (shared pages divided among the processes that map them, so it moves "
        << "with what other programs map) and anonymous memory (resident, backed by no file); heap: the program's "
        << "C-library heap in use; fds: open descriptors; blocks: mapped shared-memory blocks (page images):\n\n"
        << "| After | Program RSS | Pss | anonymous | heap | fds | blocks | Helper RSS | Pss | anonymous | fds | "
           "blocks | Helpers started | RSS together | Change |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // While this is negative the Change cell is a dash: in the first row, and in a row that
    // follows one whose program RSS was unknown.
    qint64 previous = -1;
    for (const ReopenReading& reading : figures.readings) {
        const qint64 together = total(reading.program.rssKiB, reading.helper.rssKiB);
        // The cells follow the order of the header above; a column added or moved there must be
        // changed here as well.
        out << "| " << reading.after << " | " << mib(reading.program.rssKiB) << " | " << mib(reading.program.pssKiB)
            << " | " << mib(reading.program.anonymousKiB) << " | " << mib(reading.programHeap.inUseKiB) << " | "
            << count(reading.program.openFiles) << " | " << count(reading.program.sharedBlocks) << " | "
            << mib(reading.helper.rssKiB) << " | " << mib(reading.helper.pssKiB) << " | "
            << mib(reading.helper.anonymousKiB) << " | " << count(reading.helper.openFiles) << " | "
            << count(reading.helper.sharedBlocks) << " | " << reading.helperStarts << " | " << mib(together) << " | "
            << (previous < 0 ? QStringLiteral("—") : signedMib(change(together, previous))) << " |\n";
        previous = together;
    }
    // Reading 0 is the start and reading 1 the first pass. The average is taken from reading 1, so
    // what the first pass loads once stays out of it, and at least two passes are needed, which
    // also keeps the divisor above 0. Four passes give five readings and three later passes.
    if (figures.readings.size() > 2) {
        const ReopenReading& first = figures.readings[1];
        const ReopenReading& last = figures.readings.last();
        const int laterPasses = int(figures.readings.size()) - 2;
        // The division is in whole KiB and drops the remainder: a rise of 1000 KiB over three
        // passes is 333 each, shown as "+0.33 MiB".
        out << "\nPer pass after the first (average of " << laterPasses << "): program RSS "
            << signedMib(change(last.program.rssKiB, first.program.rssKiB) / laterPasses) << ", anonymous "
            << signedMib(change(last.program.anonymousKiB, first.program.anonymousKiB) / laterPasses) << ", heap "
            << signedMib(change(last.programHeap.inUseKiB, first.programHeap.inUseKiB) / laterPasses) << "; helper RSS "
            << signedMib(change(last.helper.rssKiB, first.helper.rssKiB) / laterPasses) << ", anonymous "
            << signedMib(change(last.helper.anonymousKiB, first.helper.anonymousKiB) / laterPasses);
        if (last.helperStarts != first.helperStarts)
            out << " (the helper was replaced meanwhile: its figures are of different processes)";
        out << ".\n";
    }
    if (figures.failedOpens > 0)
        out << "\n"
            << figures.failedOpens << " of the documents did not show page 1 sharp (failed to open or "
            << "too slow); they are opened all the same.\n";
    out << "\nDocuments: " << figures.documents.join(QStringLiteral(", ")) << ".\n";
    for (const QString& note : figures.notes)
        out << "- " << note << ".\n";
    return text;
}
