#pragma once

#include "duration_stats.h"

#include "bench_application.h"
#include "recording_engine.h"
#include "task_wait.h"
#include "viewer_session.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class OrvalisViewerApp;
class PdfDocumentView;
class PdfEngine;
class QPdfDocument;

// End pressed on a paper full of small text, against its twin with the same pages and next to no
// text, while the view reads page 1's text with character boxes.
struct PaperEndFigures {
    int pageCount = 0;
    QList<double> paperMs;  // End until the last page was drawn sharp, one per run that got there
    QList<double> twinMs;
    int runs = 0;
    int paperTextReading = 0;  // runs in which page 1's text was still being read at the End
    int twinTextReading = 0;
    // The last page with the PDF module alone, in this process: its preview, and its text with a
    // box for every character as the engine reads it.
    double paperPreviewMs = -1;
    double twinPreviewMs = -1;
    double paperTextMs = -1;
    double twinTextMs = -1;
    qsizetype paperCharacters = 0;
    qsizetype twinCharacters = 0;
    QStringList notes;

    double paperMedianMs() const { return DurationStats::medianOfMs(paperMs); }
    double twinMedianMs() const { return DurationStats::medianOfMs(twinMs); }
    double ratio() const;  // −1 when either side never got there
};

// One page image an action had the engine make.
struct RenderNote {
    int pageIndex = 0;  // 0-based
    QSize pageImageSize;
    QRect clip;             // empty: the whole page
    double scale = 0;       // pixels per point
    bool isPreview = true;  // the whole page at the preview's scale; otherwise a screen-resolution image
    bool inView = true;     // asked at the urgency of a page in view
    bool drawn = false;     // the engine answered it with an image
};

// The processor time one key cost the program and its helper, against the PDF module's own cost
// of the renders it needed.
struct ActionCostFigures {
    QString action;
    QList<double> cpuMs;         // this process and its helpers, all threads, one per run
    QList<double> programCpuMs;  // of it, this process's (the program's) threads
    QList<double> helperCpuMs;   // of it, the helper processes'
    // Of it, until the view asked for its first text with boxes (all of it when it asked for none):
    // the key's own work, before the reading of the texts where the view came to rest.
    QList<double> untilTextReadCpuMs;
    QList<double> neededModuleMs;  // the drawn renders of pages in view, with the module alone
    // The same on a document the module has just loaded and drawn page 1 of, as the helper has it
    // after an open: the pages' objects are read from the file the first time they are drawn.
    QList<double> freshModuleMs;
    QList<double> allModuleMs;  // every drawn render, nearby pages' previews included
    QList<double> textMs;       // the texts with boxes asked for, read the engine's way in this process
    QList<RenderNote> renders;  // of the last run
    int rendersSent = 0;        // by the engine to its helper, in the last run
    int rendersAnswered = 0;
    int textReadsSent = 0;
    int runs = 0;
    // The threads that ran during the last run, by process and name, with their CPU time.
    QStringList threads;
    QStringList notes;

    double cpuMedianMs() const { return DurationStats::medianOfMs(cpuMs); }
    double programCpuMedianMs() const { return DurationStats::medianOfMs(programCpuMs); }
    double helperCpuMedianMs() const { return DurationStats::medianOfMs(helperCpuMs); }
    double untilTextReadCpuMedianMs() const { return DurationStats::medianOfMs(untilTextReadCpuMs); }
    double neededModuleMedianMs() const { return DurationStats::medianOfMs(neededModuleMs); }
    double freshModuleMedianMs() const { return DurationStats::medianOfMs(freshModuleMs); }
    double allModuleMedianMs() const { return DurationStats::medianOfMs(allModuleMs); }
    double textMedianMs() const { return DurationStats::medianOfMs(textMs); }
    // CPU until the first text read / needed renders' module cost on a fresh document, and on the
    // module's warm one; −1 when either is missing.
    double ratio() const;
    double warmRatio() const;
};

// Presses keys on the document view of the benchmark's window and measures what follows: how long
// End takes to show the last page of a dense paper, and what End, Page Down and a zoom step cost
// the program and its helper in processor time.
class KeyActionRun : public DeliveryObserver {
public:
    static constexpr int kSettleAfterMs = 1500;  // after a key, before the processor time is read again

    KeyActionRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, RecordingEngine& recorder,
                 int runs);
    ~KeyActionRun() override;

    PaperEndFigures endOnPapers(const QString& paper, const QString& twin);
    QList<ActionCostFigures> actionCosts(const QString& path);

    void delivered(const DeliveredEvent& event) override;

private:
    // End until the last page is drawn sharp; −1 when it was not. `textReading` tells whether the
    // text of page 1 was still being read when End came.
    double endOnce(const QString& path, bool& textReading);
    void costOnce(const QString& path, QPdfDocument& document, int key, Qt::KeyboardModifiers modifiers,
                  ActionCostFigures& figures);
    static double freshModuleMs(const QString& path, const QList<RenderNote>& renders);
    QList<RenderNote> notesOf(const QList<RecordedRender>& renders, QPdfDocument& document) const;
    bool waitForSight(const std::function<bool()>& drawn, qint64& sightNs);

    BenchApplication& _application;
    PdfEngine& _engine;
    RecordingEngine& _recorder;
    int _runs;
    TaskWait _wait;
    ViewerSession _session;

    std::function<bool()> _awaitedSight;  // checked after every paint of the view
    qint64 _sightNs = -1;                 // the end of the paint that first showed it
    qint64 _viewPaintEndNs = -1;          // the end of the view's paint in the task being delivered
};

// The time the PDF module alone takes in this process to render `pageImageSize` of page
// `pageIndex`, only `clip` of it when set, as the engine's helper asks it to; −1 when it drew nothing.
double moduleRenderMs(QPdfDocument& document, int pageIndex, QSize pageImageSize, QRect clip = QRect());
