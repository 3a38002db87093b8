#pragma once

#include "bench_application.h"
#include "duration_stats.h"
#include "task_wait.h"

#include <QPointer>
#include <QPointingDevice>
#include <QString>
#include <functional>

class OrvalisViewerApp;
class PdfEngine;
class PdfDocumentView;
class PdfViewerStateController;
class UiHeartbeat;

// One document to open, and how to go through it.
struct BenchmarkCase {
    QString name;
    QString path;
    bool zoomToActualSize = false;  // reset the zoom to 100 % before scrolling (a very large page)
};

// The longest UI-thread task of a phase and what it was.
struct LongestTask {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    qint64 processCpuNs = 0;
    QEvent::Type type = QEvent::None;
    void offer(const DeliveredEvent& event);
    double wallMs() const { return double(wallNs) / 1e6; }
    double cpuMs() const { return double(cpuNs) / 1e6; }
    double processCpuMs() const { return double(processCpuNs) / 1e6; }
};

// What one document run measured. Times are milliseconds from the loadPdf call; -1 when the
// moment never came.
struct DocumentFigures {
    QString name;
    int pageCount = 0;
    double readyMs = -1;            // the view's ready report reached the controller
    double firstSharpMs = -1;       // page 1 was painted from an image as sharp as the screen needs
    double allSizesMs = -1;         // every page size was known
    double actualSizeSharpMs = -1;  // from resetZoom to the visible part painted sharp (large page)

    DurationStats openingTasks;  // every UI-thread task from loadPdf until the scroll starts
    LongestTask openingLongest;
    double openingStallMs = 0;

    double scrollSeconds = 0;
    int scrollStepPx = 0;
    double scrolledPages = 0;
    DurationStats viewPaints;           // the document view's paint, one per frame
    DurationStats framePaints;          // the whole window's repaint, one per frame
    qsizetype framesWithBlankPage = 0;  // frames that showed a page without its preview yet
    qsizetype framesWithBlankPageAfterFirstSecond = 0;
    double paceScreensPerSecond = 0;      // for a scroll at a set pace: view heights per second asked for
    double achievedScreensPerSecond = 0;  // and how fast the view moved
    DurationStats scrollTasks;
    LongestTask scrollLongest;
    double scrollStallMs = 0;

    DurationStats restingPaints;     // the view repainted where the scroll ended, renders done
    DurationStats restingPaintsCpu;  // CPU time of all threads during those repaints

    qint64 peakImageBytes = 0;
    QStringList notes;  // what did not go as planned
};

// Opens one document through the application's controller, as a user would, waits until page 1
// is sharp and every page size is known, then scrolls through the whole document with trackpad
// scroll events at the display's frame rate, measuring all the while from outside the view.
class DocumentRun : public QObject, public DeliveryObserver {
public:
    struct Settings {
        int scrollFrames = 1200;  // about how many frames the scroll through one document takes
        int minimumStepPx = 24;   // the smallest scroll step per frame
        int frameMs = 16;
        int waitLimitMs = 60000;
    };

    DocumentRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, UiHeartbeat& heartbeat,
                Settings settings);
    ~DocumentRun() override;

    DocumentFigures run(const BenchmarkCase& benchmarkCase);
    // Opens the document and, as soon as page 1 is sharp, scrolls from the top at
    // `screensPerSecond` view heights per second for `seconds`, or to the end.
    DocumentFigures runPaced(const BenchmarkCase& benchmarkCase, double screensPerSecond, double seconds);
    // Opens the document after closing the one shown, and waits until page 1 is sharp and every
    // page size is known; nothing more.
    DocumentFigures openOnly(const BenchmarkCase& benchmarkCase);
    // Closes the document shown and waits until the engine has closed it too.
    void closeShown() { closeDocument(); }
    // Runs the event loop until `done` holds (checked after every task, and every `pollMs`
    // when set) or `limitMs` passed.
    bool waitUntil(const std::function<bool()>& done, int limitMs, int pollMs = 0);

    void delivered(const DeliveredEvent& event) override;

private:
    void startRun(const BenchmarkCase& benchmarkCase);
    DocumentFigures finishRun();
    enum class Phase { Idle, Opening, Scrolling };

    void closeDocument();
    void open(const BenchmarkCase& benchmarkCase);
    void zoomToActualSize();
    void scrollThrough();
    void scrollAtPace(double screensPerSecond, double seconds);
    void postScroll(int pixels, Qt::ScrollPhase phase);
    void measureRestingPaint();
    bool reachedBottom() const;

    void afterViewPaint(qint64 endNs);
    void afterTask();
    bool isPageSharp(int pageIndex) const;
    bool showsBlankPage() const;
    double msSinceStart(qint64 ns) const { return double(ns - _startNs) / 1e6; }

    void idle(int ms);

    BenchApplication& _application;
    OrvalisViewerApp& _viewer;
    PdfEngine& _engine;
    PdfViewerStateController& _controller;
    UiHeartbeat& _heartbeat;
    Settings _settings;
    QPointingDevice _touchpad;

    Phase _phase = Phase::Idle;
    DocumentFigures _figures;
    QPointer<PdfDocumentView> _view;
    qint64 _startNs = 0;
    qint64 _actualSizeStartNs = -1;
    qint64 _scrollStartNs = -1;
    qint64 _viewPaintEndNs = -1;  // the end of the view's paint in the task being delivered

    TaskWait _wait;
};
