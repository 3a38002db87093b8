/*
 * Drives a DocumentRun through the same documents several times and reads the memory of the
 * program and the helper between passes. measure() closes what is shown before each reading, so
 * the readings compare the same idle state. The engine's activity counters tell waitForRenders()
 * when a document has settled and read() which process the helper is.
 */
#include "reopen_run.h"

#include "engine/client/pdf_engine.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <unistd.h>

ReopenRun::ReopenRun(DocumentRun& runner, PdfEngine& engine, Progress progress)
    : _runner(runner),
      _engine(engine),
      _progress(std::move(progress))
{}

QList<BenchmarkCase> ReopenRun::corpusChoice(const QString& folder, int count)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files);
    std::sort(names.begin(), names.end());
    QList<BenchmarkCase> chosen;
    if (names.isEmpty() || count <= 0)
        return chosen;
    // Whole steps through the sorted names: 10 files and a count of 4 give step 2 and the files 0,
    // 2, 4 and 6. With fewer files than asked for the step is 1 and all are taken. The check above
    // keeps a count of 0 out of the division.
    const qsizetype step = qMax<qsizetype>(1, names.size() / count);
    for (qsizetype i = 0; i < names.size() && chosen.size() < count; i += step)
        chosen << BenchmarkCase{names[i], QDir(folder).filePath(names[i])};
    return chosen;
}

ReopenReading ReopenRun::read(const QString& after, bool trim) const
{
    // Trimming comes before the footprint is read, or the freed pages would still be in the
    // figures.
    if (trim)
        trimHeap();
    ReopenReading reading;
    reading.after = after;
    reading.program = processFootprint(::getpid());
    // With no helper running, its footprint keeps its default values.
    if (const pid_t helper = _engine.activity().helper; helper > 0)
        reading.helper = processFootprint(helper);
    reading.programHeap = heapState();
    reading.helperStarts = _engine.activity().helperStarts;
    return reading;
}

// Until the helper has answered every render sent to it and no new one has been sent for a
// while: the view has what it asked for around page 1.
bool ReopenRun::waitForRenders()
{
    constexpr int kQuietMs = 400;
    constexpr int kLimitMs = 20000;
    QElapsedTimer quiet;
    quiet.start();
    // No real count is −1, so the first check takes over the current counters and starts the quiet
    // time anew. Each later change does the same: if the last answer brings both to 7, the wait
    // ends once they have stayed at 7 for 400 ms.
    int sent = -1;
    int answered = -1;
    return _runner.waitUntil(
        [&] {
            if (_engine.activity().rendersSent != sent || _engine.activity().rendersAnswered != answered) {
                sent = _engine.activity().rendersSent;
                answered = _engine.activity().rendersAnswered;
                quiet.restart();
            }
            return sent == answered && quiet.elapsed() >= kQuietMs;
        },
        kLimitMs, 20);
}

ReopenFigures ReopenRun::measure(const QList<BenchmarkCase>& documents, int passes, bool trimBeforeReading)
{
    ReopenFigures figures;
    figures.passes = passes;
    figures.trimmed = trimBeforeReading;
    for (const BenchmarkCase& document : documents)
        figures.documents << document.name;
    _runner.closeShown();
    figures.readings << read(QStringLiteral("start"), trimBeforeReading);
    for (int pass = 1; pass <= passes; ++pass) {
        _progress(QStringLiteral("opening %1 documents, pass %2 of %3 …").arg(documents.size()).arg(pass).arg(passes));
        int failed = 0;
        for (const BenchmarkCase& document : documents) {
            const DocumentFigures opened = _runner.openOnly(document);
            // waitForRenders() stands before the test of the pass because it must run in every
            // pass; the other way round, later passes would skip the wait. Notes are taken in the
            // first pass alone, so they are not repeated.
            if (opened.firstSharpMs < 0)
                ++failed;
            else if (!waitForRenders() && pass == 1)
                figures.notes << QStringLiteral("%1: its renders were still under way after 20 s").arg(document.name);
            if (pass == 1)
                for (const QString& note : opened.notes)
                    figures.notes << QStringLiteral("%1: %2").arg(document.name, note);
        }
        // The last document of the pass is still shown here and would otherwise count as memory
        // left behind.
        _runner.closeShown();
        figures.failedOpens = failed;
        figures.readings << read(QStringLiteral("pass %1").arg(pass), trimBeforeReading);
    }
    return figures;
}
