#pragma once

#include "document_run.h"
#include "heap_state.h"
#include "process_footprint.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class PdfEngine;

// What the program and the engine's helper held at one moment, with no document open.
struct ReopenReading {
    QString after;  // "start", "pass 1", …
    ProcessFootprint program;
    ProcessFootprint helper;
    HeapState programHeap;
    int helperStarts = 0;  // helpers the engine had started by then
};

struct ReopenFigures {
    QStringList documents;  // file names, in the order opened
    int passes = 0;
    bool trimmed = false;           // the program's heap was trimmed before each reading
    QList<ReopenReading> readings;  // the first before any document, then one after each pass
    int failedOpens = 0;            // documents that did not open (the same ones each pass)
    QStringList notes;
};

// Opens the same documents one after another, pass after pass, each until page 1 is sharp and
// every page size is known and the renders it asked for are drawn, as when a reader looks at each
// for a moment, and reads what the program and its helper hold after each pass, with the last
// document closed: what one pass leaves behind shows as growth between passes. (A document
// closed while its render is under way ends the helper, which would hide what it keeps.)
class ReopenRun {
public:
    using Progress = std::function<void(const QString&)>;

    ReopenRun(DocumentRun& runner, PdfEngine& engine, Progress progress);

    ReopenFigures measure(const QList<BenchmarkCase>& documents, int passes, bool trimBeforeReading);

    // `count` PDF files of `folder`, spread evenly over its sorted list; none when the folder
    // is absent.
    static QList<BenchmarkCase> corpusChoice(const QString& folder, int count);

private:
    ReopenReading read(const QString& after, bool trim) const;
    bool waitForRenders();

    DocumentRun& _runner;
    PdfEngine& _engine;
    Progress _progress;
};
