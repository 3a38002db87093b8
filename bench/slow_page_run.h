#pragma once

#include "duration_stats.h"

#include "bench_application.h"
#include "task_wait.h"
#include "viewer_session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class OrvalisViewerApp;
class PdfDocumentView;
class PdfEngine;
class PdfViewerStateController;

// The documents the slow-page figures use.
struct SlowPageDocuments {
    QString withSlowPage;     // page kSlowPageIndex takes seconds to draw, every other page milliseconds
    QString twin;             // the same pages without the slow one
    QString other;            // the file opened instead
    int jumpTargetIndex = 0;  // the page jumped to, 0-based
};

// One action taken while the slow page was being drawn, against the same action on the twin.
struct SlowPageComparison {
    QString action;
    QList<double> slowMs;  // one per run that reached its end
    QList<double> twinMs;
    int runs = 0;
    int slowPagePending = 0;  // runs in which the slow page's render was still out when the action came
    int helperEnded = 0;      // runs in which the engine ended its helper to stop that render
    QStringList notes;

    double slowMedianMs() const { return DurationStats::medianOfMs(slowMs); }
    double twinMedianMs() const { return DurationStats::medianOfMs(twinMs); }
    double ratio() const;  // −1 when either side never reached its end
};

// Takes actions in the application while the engine draws a page that takes seconds, and times
// each until its result is drawn: jumping away to a far page, and opening another file. The same
// actions on the document without the slow page are the comparison.
class SlowPageRun : public DeliveryObserver {
public:
    static constexpr int kSlowPageIndex = 1;  // page 2, next to page 1, where the document opens

    SlowPageRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs);
    ~SlowPageRun() override;

    QList<SlowPageComparison> measure(const SlowPageDocuments& documents);

    void delivered(const DeliveredEvent& event) override;

private:
    // What one action did; `ms` is −1 when its result was not drawn in time.
    struct Outcome {
        double ms = -1;
        bool slowPagePending = false;
        bool helperEnded = false;
    };
    using Action = std::function<Outcome(const QString& path)>;

    SlowPageComparison compare(const QString& name, const SlowPageDocuments& documents, const Action& action);
    Outcome jumpAway(const QString& path, int targetPageIndex);
    Outcome openOther(const QString& path, const QString& other);
    Outcome timeUntilDrawn(const std::function<void()>& act, const std::function<bool()>& drawn);

    PdfDocumentView* currentView() const;
    bool showFirstPage(const QString& path);
    bool isPageDrawn(int pageIndex) const;
    void closeDocument();

    BenchApplication& _application;
    OrvalisViewerApp& _viewer;
    PdfEngine& _engine;
    PdfViewerStateController& _controller;
    int _runs;
    TaskWait _wait;
    ViewerSession _session;

    std::function<bool()> _awaitedSight;  // checked after every paint of the view
    qint64 _sightNs = -1;                 // the end of the paint that first showed it
    qint64 _viewPaintEndNs = -1;          // the end of the view's paint in the task being delivered
};
