/*
 * Formats what the process held after repeated opens as a Markdown table, followed by growth
 * figures, failed opens and notes for each way of opening. The table shows a selection of the
 * readings, while the growth is computed from all of them, so a reading can count without having a
 * row. Negative values stand for something that could not be read and are printed as a dash
 * throughout the table.
 */
#include "dialog_report.h"

#include <QTextStream>
#include <QThreadPool>

namespace {
// A number here yields a row only if a reading was taken at exactly that open. DialogRun::measure
// reads after the first open, at multiples of its interval and after the last, so the default
// interval of 50 covers all four in a run of 600.
const QList<int> kShownOpens = {1, 100, 300, 600};

// For example, 1536 KiB gives "1.5 MiB"; a negative amount was not read.
QString mib(qint64 kib)
{
    return kib < 0 ? QStringLiteral("—") : QStringLiteral("%1 MiB").arg(double(kib) / 1024.0, 0, 'f', 1);
}

QString count(int value)
{
    return value < 0 ? QStringLiteral("—") : QString::number(value);
}

// The reading after the last open and the one after idling are kept whatever their number: a run
// of 250 opens shows 1, 100, 250 and the idle row.
bool isShown(const DialogReading& reading, const DialogFigures& figures)
{
    return kShownOpens.contains(reading.opens) || reading.opens == figures.opens || reading.idleSeconds > 0;
}

QString opensLabel(const DialogReading& reading)
{
    return reading.idleSeconds > 0 ? QStringLiteral("%1, then %2 s idle").arg(reading.opens).arg(reading.idleSeconds)
                                   : QString::number(reading.opens);
}

// Growth per 100 opens between the reading after 100 opens (or the first) and the last.
QString growthPerHundred(const DialogFigures& figures)
{
    // Growth needs two readings; an empty string tells the caller to leave the line out.
    if (figures.readings.size() < 2)
        return QString();
    // The first reading is only the fallback for runs without one at 100 opens. Otherwise,
    // whatever was gained up to open 100 stays out of the result.
    const DialogReading* from = &figures.readings.constFirst();
    for (const DialogReading& reading : figures.readings)
        if (reading.opens == 100 && reading.idleSeconds == 0)
            from = &reading;
    // Ends on the last reading taken without idling. The idle reading has the same number of
    // opens, but memory and threads may have been given back meanwhile, which would hide growth.
    const DialogReading* last = &figures.readings.constLast();
    for (const DialogReading& reading : figures.readings)
        if (reading.idleSeconds == 0)
            last = &reading;
    const DialogReading& to = *last;
    const int opens = to.opens - from->opens;
    // Both ends can be the same reading, as after a single open followed by idling; returning here
    // also keeps per100 from dividing by zero.
    if (opens <= 0)
        return QString();
    // From 20480 to 25600 KiB over 500 opens is 5120 * 100 / 500 / 1024, printed as "+1.00 MiB".
    // Only the plus is added by hand, since a negative number brings its own sign.
    const auto per100 = [&](qint64 later, qint64 earlier) {
        return later < 0 || earlier < 0 ? QStringLiteral("—")
                                        : QStringLiteral("%1%2 MiB")
                                              .arg(later >= earlier ? "+" : "")
                                              .arg(double(later - earlier) * 100.0 / opens / 1024.0, 0, 'f', 2);
    };
    return QStringLiteral("%1, from open %2 to %3, per 100 opens: Pss %4, anonymous %5, heap %6, fds %7, threads %8")
        .arg(figures.way)
        .arg(from->opens)
        .arg(to.opens)
        .arg(per100(to.program.pssKiB, from->program.pssKiB),
             per100(to.program.anonymousKiB, from->program.anonymousKiB),
             per100(to.programHeap.inUseKiB, from->programHeap.inUseKiB))
        .arg(to.program.openFiles - from->program.openFiles)
        .arg(to.threads - from->threads);
}
}  // namespace

QString formatDialogReport(const QList<DialogFigures>& runs)
{
    QString text;
    QTextStream out(&text);
    out << "\nOpening files one after another in one process, through the open-file dialog (the "
        << "controller's `pickFile`, the file's name typed into the dialog and Return pressed, as a user does) "
        << "and, to compare, through `loadPdf` alone; each open until the view has the page count and the "
        << "renders it asked for are drawn, the files taken in turn from one folder of "
        << (runs.isEmpty() ? 0 : runs.constFirst().folderFiles) << " copies of the 1-page document. Read "
        << "with the last document open: the program's Pss and anonymous memory (/proc/self/smaps_rollup), "
        << "its C-library heap in use, open descriptors and threads (pooled: the workers of Qt's thread pool, "
        << "which draw and convert large images; each holds a descriptor of its event loop), and the file "
        << "dialogs, their file-system models and all widgets alive; the last row of each way after the "
        << "program was left idle:\n\n"
        << "| Way | Opens | Pss | anonymous | heap | fds | threads | pooled | dialogs alive | file-system models "
           "| widgets |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const DialogFigures& figures : runs)
        for (const DialogReading& reading : figures.readings)
            if (isShown(reading, figures))
                out << "| " << figures.way << " | " << opensLabel(reading) << " | " << mib(reading.program.pssKiB)
                    << " | " << mib(reading.program.anonymousKiB) << " | " << mib(reading.programHeap.inUseKiB) << " | "
                    << count(reading.program.openFiles) << " | " << count(reading.threads) << " | "
                    << count(reading.pooledThreads) << " | " << count(reading.liveDialogs) << " | "
                    << count(reading.liveModels) << " | " << count(reading.liveWidgets) << " |\n";
    // Both limits are asked of the pool while the report is written, so they are the values in
    // force then; the timeout is in milliseconds.
    out << "\nQt's global thread pool, whose workers are the pooled threads, keeps at most "
        << QThreadPool::globalInstance()->maxThreadCount() << " of them, each ended after "
        << QThreadPool::globalInstance()->expiryTimeout() / 1000 << " s without work.\n\n";
    for (const DialogFigures& figures : runs) {
        if (const QString growth = growthPerHundred(figures); !growth.isEmpty())
            out << "- " << growth << ".\n";
        if (figures.failedOpens > 0)
            out << "- " << figures.way << ": " << figures.failedOpens << " of " << figures.opens
                << " opens did not complete.\n";
        // measure stops adding notes for failed opens after five, so there can be fewer notes than
        // failures counted above.
        for (const QString& note : figures.notes)
            out << "- " << figures.way << ": " << note << ".\n";
    }
    return text;
}
