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
class PdfEngine;

// Opening a file while the engine is held by a file whose page tree lists itself, against
// opening it after an ordinary file.
struct LoopingOpenFigures {
    QString other;                 // the file opened second
    QList<double> afterLoopingMs;  // the second open until its page 1 was drawn, one per run that got there
    QList<double> afterOrdinaryMs;
    QList<double> helperReplacedMs;  // the second open until another helper served, after the looping file
    int runs = 0;
    int stillOpening = 0;       // runs in which the looping file was still opening when the other was asked
    int helperEnded = 0;        // runs in which the engine ended its helper to stop that open
    double aloneFailedMs = -1;  // the looping file opened alone, until its failure showed
    QString aloneFailure;       // what the view said
    QStringList notes;

    double afterLoopingMedianMs() const { return DurationStats::medianOfMs(afterLoopingMs); }
    double afterOrdinaryMedianMs() const { return DurationStats::medianOfMs(afterOrdinaryMs); }
    double helperReplacedMedianMs() const { return DurationStats::medianOfMs(helperReplacedMs); }
    double ratio() const;  // −1 when either side never got there
};

// Opens the looping file, and while the engine is still on it, another file, and times until that
// file's page 1 is drawn; the same after an ordinary file is the comparison. Then opens the looping
// file alone until the view shows its failure.
class LoopingOpenRun : public DeliveryObserver {
public:
    static constexpr int kHeadStartMs = 300;  // after the looping file is asked for, before the other

    LoopingOpenRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs);
    ~LoopingOpenRun() override;

    LoopingOpenFigures measure(const QString& looping, const QString& ordinary, const QString& other);

    void delivered(const DeliveredEvent& event) override;

private:
    double openAfterLooping(const QString& looping, const QString& other, LoopingOpenFigures& figures);
    double openAfterOrdinary(const QString& ordinary, const QString& other);
    double openOther(const QString& other, const std::function<void(qint64 startNs)>& meanwhile = {});
    void openAlone(const QString& looping, LoopingOpenFigures& figures);

    BenchApplication& _application;
    OrvalisViewerApp& _viewer;
    PdfEngine& _engine;
    int _runs;
    TaskWait _wait;
    ViewerSession _session;

    std::function<bool()> _awaitedSight;  // checked after every paint of the view
    qint64 _sightNs = -1;                 // the end of the paint that first showed it
    qint64 _viewPaintEndNs = -1;          // the end of the view's paint in the task being delivered
};
