/*
 * Turns benchmark figures into Markdown: each of the three formatters writes a paragraph on how
 * the figures were taken, then a table, then a bullet for each note. They measure nothing and only
 * read the structs they are given, whose medians and ratios come from those structs' own methods.
 * The helpers in the unnamed namespace fix how a number looks, and a negative value is their sign
 * for "no figure". Headings and row cells are separate pieces of text, so a column added to one
 * must be added to the other in the same place.
 */
#include "action_report.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
QString ms(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ms").arg(value, 0, 'f', value < 100 ? 1 : 0);
}

// Follows the same rule for negative values as ms(), with two decimals otherwise, so 1.5 prints as
// "1.50 ×".
QString ratio(double value)
{
    return value < 0 ? QStringLiteral("—") : QStringLiteral("%1 ×").arg(value, 0, 'f', 2);
}

QString ofRuns(int count, int runs)
{
    return QStringLiteral("%1 of %2").arg(count).arg(runs);
}

// Ends the bullet with a full stop itself, so a note should come without one. An empty list writes
// nothing at all.
void notes(QTextStream& out, const QString& what, const QStringList& notes)
{
    for (const QString& note : notes)
        out << "- " << what << ": " << note << ".\n";
}

// Builds the text of one bullet without its dash and full stop, which the caller adds. Pages count
// from 0 in the note and from 1 in the report, so a pageIndex of 2 reads "page 3".
QString renderLine(const RenderNote& render)
{
    QString line = QStringLiteral("page %1: %2 at %3 px/pt, %4 × %5 px")
                       .arg(render.pageIndex + 1)
                       .arg(render.isPreview ? QStringLiteral("preview") : QStringLiteral("screen-resolution image"))
                       .arg(render.scale, 0, 'f', 2)
                       .arg(render.pageImageSize.width())
                       .arg(render.pageImageSize.height());
    // The clip is the part of the page image that was asked for; an empty one adds nothing, and
    // the line then gives the full size alone.
    if (!render.clip.isEmpty())
        line += QStringLiteral(", of which %1 × %2 at (%3, %4)")
                    .arg(render.clip.width())
                    .arg(render.clip.height())
                    .arg(render.clip.x())
                    .arg(render.clip.y());
    line += render.inView ? QStringLiteral(", in view") : QStringLiteral(", around the view");
    line += render.drawn ? QStringLiteral(", drawn") : QStringLiteral(", not drawn (cancelled)");
    return line;
}
}  // namespace

// The two rows take matching paper and twin fields in the same order, so that the documents
// compare column by column. `runs` goes only into the introduction, while the counts in the table
// are out of figures.runs.
QString formatPaperEndReport(const PaperEndFigures& figures, int runs)
{
    QString text;
    // A QTextStream on a QString appends straight to it, so `text` is complete at the return
    // without a flush.
    QTextStream out(&text);
    out << "\nEnd on a paper full of text: a " << figures.pageCount << "-page A4 paper of 6-point lines in many "
        << "different characters (" << figures.paperCharacters << " on its last page), and its twin with the same "
        << "pages and a grey bar where each line stands (" << figures.twinCharacters << " characters of text on "
        << "its last page). Each is opened; once page 1 is drawn and the engine has been reading page 1's text with "
        << "character boxes for 50 ms, End goes to the view. Times from End to the end of the view's paint that "
        << "first shows the last page drawn sharp, median of " << runs << " runs each, alternating. Beside them, the "
        << "last page with the PDF module alone in this process: its preview, and its text with a box for every "
        << "character as the engine reads it:\n\n"
        << "| Document | End until the last page is drawn | Page 1's text being read at End | Last page's preview, "
           "module alone | Its text with boxes, module alone |\n"
        << "|---|---:|---:|---:|---:|\n"
        << "| Paper full of text | " << ms(figures.paperMedianMs()) << " | "
        << ofRuns(figures.paperTextReading, figures.runs) << " | " << ms(figures.paperPreviewMs) << " | "
        << ms(figures.paperTextMs) << " |\n"
        << "| Its textless twin | " << ms(figures.twinMedianMs()) << " | "
        << ofRuns(figures.twinTextReading, figures.runs) << " | " << ms(figures.twinPreviewMs) << " | "
        << ms(figures.twinTextMs) << " |\n"
        << "\nThe paper's End takes " << ratio(figures.ratio()) << " the twin's.\n";
    notes(out, QStringLiteral("End on the paper"), figures.notes);
    return text;
}

// The ordinary row has fixed dashes in its last three cells, because those columns describe the
// looping file and the helper ended to stop it.
QString formatLoopingOpenReport(const LoopingOpenFigures& figures, int headStartMs, int runs)
{
    QString text;
    QTextStream out(&text);
    // Reduced to the bare file name, so the folder it lay in stays out of the report.
    const QString other = QFileInfo(figures.other).fileName();
    out << "\nOpening a file after one whose page tree lists itself (a /Pages node whose /Kids holds itself, "
        << "240 bytes): the looping file is asked for, and " << headStartMs << " ms later another file (" << other
        << "); times from that second open to the end of the view's paint that first shows its page 1 drawn, "
        << "median of " << runs << " runs, alternating with the same open after an ordinary file (shown, page 1 "
        << "drawn). \"Helper replaced\": from the second open until another helper serves the engine:\n\n"
        << "| Opened first | Second open until its page 1 is drawn | Looping file still opening | Helper ended "
           "to stop it | Helper replaced |\n"
        << "|---|---:|---:|---:|---:|\n"
        << "| The looping file | " << ms(figures.afterLoopingMedianMs()) << " | "
        << ofRuns(figures.stillOpening, figures.runs) << " | " << ofRuns(figures.helperEnded, figures.runs) << " | "
        << ms(figures.helperReplacedMedianMs()) << " |\n"
        << "| An ordinary file | " << ms(figures.afterOrdinaryMedianMs()) << " | — | — | — |\n"
        << "\nAfter the looping file the wait is " << ratio(figures.ratio()) << " the ordinary one. Opened alone, "
        << "the looping file showed its failure after " << ms(figures.aloneFailedMs)
        << (figures.aloneFailure.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(figures.aloneFailure))
        << ".\n";
    notes(out, QStringLiteral("Looping file"), figures.notes);
    return text;
}

// Writes one table row per key, then a thread list per key, then a render list per key, and the
// notes last. The separate loops keep the table rows next to each other, since a paragraph between
// them would end the Markdown table. An empty `costs` leaves the introduction and a table with
// headings only.
QString formatActionCostReport(const QList<ActionCostFigures>& costs, const QString& document, int runs, int settleMs)
{
    QString text;
    QTextStream out(&text);
    // settleMs is divided by 1000.0, not 1000, so that 1500 prints as 1.5 seconds and not as 1.
    out << "\nProcessor time per key on the " << document << ", opened afresh and settled (no preview and no text "
        << "of a page in view waited for during 0.5 s) before each key: the CPU time of the program (this process, "
        << "all threads) and of its helper processes (all threads, /proc/PID/task/*/schedstat, and those ended "
        << "since, from the program's cutime and cstime), read just before the key and " << settleMs / 1000.0
        << " s after it. The benchmark times no event meanwhile and runs no thread of its own, so that all of it "
        << "is the program's work. \"Until the first text read\": the same, until the view asked for its first "
        << "text with character boxes (the texts of the pages where it came to rest, once it has stood there "
        << "long enough); all of it when it asked for none. Beside it, the PDF module's own cost of the renders "
        << "that key needed: each page image the view asked for a page in view and got, rendered again in this "
        << "process with QPdfDocument::render at the same size and clip, on a document the module has just loaded "
        << "and drawn page 1 of (fresh, as the helper has it after the open) and on one that has drawn them "
        << "before (warm); and of every image drawn, previews of "
        << "the pages around the view included; and the texts with character boxes the view asked for, read the "
        << "engine's way in this process. Median of " << runs << " runs; the ratios are the CPU until the first "
        << "text read / needed renders, fresh and warm. The counts are the engine's, from the last run:\n\n"
        << "| Key | CPU, program and helper | Program | Helper | Until the first text read | Needed renders, "
           "module alone, fresh / warm | All drawn renders, module alone | Ratio, fresh / warm | Texts with boxes, in "
           "this process | Renders "
           "sent / answered | Text reads |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Each row fills eleven cells in the order of the headings. In the paired cells the fresh
    // figure comes before the warm one: neededModuleMedianMs() is the warm time, and warmRatio()
    // is the ratio that goes with it.
    for (const ActionCostFigures& cost : costs)
        out << "| " << cost.action << " | " << ms(cost.cpuMedianMs()) << " | " << ms(cost.programCpuMedianMs()) << " | "
            << ms(cost.helperCpuMedianMs()) << " | " << ms(cost.untilTextReadCpuMedianMs()) << " | "
            << ms(cost.freshModuleMedianMs()) << " / " << ms(cost.neededModuleMedianMs()) << " | "
            << ms(cost.allModuleMedianMs()) << " | " << ratio(cost.ratio()) << " / " << ratio(cost.warmRatio()) << " | "
            << ms(cost.textMedianMs()) << " | " << cost.rendersSent << " / " << cost.rendersAnswered << " | "
            << cost.textReadsSent << " |\n";
    for (const ActionCostFigures& cost : costs) {
        out << "\nThe threads that ran during " << cost.action << " (last run; by process and thread name):\n\n";
        // Without this line a key with no threads would leave its introduction standing with
        // nothing below it.
        if (cost.threads.isEmpty())
            out << "- none.\n";
        for (const QString& line : cost.threads)
            out << "- " << line << ".\n";
    }
    for (const ActionCostFigures& cost : costs) {
        out << "\nThe renders " << cost.action << " asked of the engine (last run):\n\n";
        if (cost.renders.isEmpty())
            out << "- none.\n";
        for (const RenderNote& render : cost.renders)
            out << "- " << renderLine(render) << ".\n";
    }
    // The key's name leads each of its notes, so the notes of several keys can share one list.
    for (const ActionCostFigures& cost : costs)
        notes(out, cost.action, cost.notes);
    return text;
}
