#pragma once

#include "bench_application.h"
#include "duration_stats.h"
#include "task_wait.h"
#include "viewer_session.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrvalisViewerApp;
class PdfEngine;

// A real document to copy all text from, and the time the copy should take at most (-1: none).
struct CopyDocument {
    QString name;
    QString path;
    double targetMs = -1;
};

// What copying all text of one document took, against reading the same pages' text with the PDF
// module alone in this process and with poppler's pdftotext.
struct CopyFigures {
    QString name;
    int pageCount = 0;
    qsizetype characters = 0;        // on the clipboard
    DurationStats copy;              // Cmd+C until the clipboard holds the text
    DurationStats longestTask;       // the longest UI-thread task meanwhile, one per copy
    DurationStats moduleAlone;       // QPdfDocument::getAllText over every page, the document loaded
    DurationStats pdftotext;         // the whole program, started and ended; empty when it is missing
    DurationStats jumpAlone;         // going to the last page until it is drawn
    DurationStats jumpWhileCopying;  // the same right after Cmd+C
    double targetMs = -1;
    QStringList notes;

    double ratio() const;  // copy / module alone, medians; -1 when either is missing
};

// Opens each document in the benchmark's window, selects all text and copies it with the keys a
// user presses, and times until the clipboard has the text; then the same pages' text read with
// the PDF module alone and with pdftotext; then a jump to the last page while a copy runs.
class CopyRun : public DeliveryObserver {
public:
    CopyRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs);
    ~CopyRun() override;

    QList<CopyFigures> measure(const QList<CopyDocument>& documents);

    void delivered(const DeliveredEvent& event) override;

private:
    void copyOnce(const QString& path, CopyFigures& figures);
    void jumpOnce(const QString& path, bool whileCopying, CopyFigures& figures);
    static void readWithModuleAlone(const QString& path, CopyFigures& figures);
    static void readWithPdftotext(const QString& path, CopyFigures& figures);

    BenchApplication& _application;
    int _runs;
    TaskWait _wait;
    ViewerSession _session;
    bool _watching = false;
    qint64 _longestTaskNs = 0;
};
