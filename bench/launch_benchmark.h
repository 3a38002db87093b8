#pragma once

#include "duration_stats.h"

#include "launch_timer.h"
#include "marked_document.h"
#include "quit_timer.h"

#include <QList>
#include <QString>
#include <functional>

class PrivateDisplay;

// Launch to page 1 on screen for one document: the viewer and the bare stack, started in turn.
struct LaunchFigures {
    QString name;
    int pageCount = 0;
    QList<double> viewerMs;  // one per run that showed page 1
    QList<double> bareMs;
    QList<double> viewerToolbarMs;  // the viewer's toolbar with its controls on screen
    int runs = 0;
    double viewerMedianMs() const { return DurationStats::medianOfMs(viewerMs); }
    double bareMedianMs() const { return DurationStats::medianOfMs(bareMs); }
    double viewerToolbarMedianMs() const { return DurationStats::medianOfMs(viewerToolbarMs); }
    double ratio() const;  // −1 when either side never showed page 1
};

// The proportional set size (Pss) of one program and of its helper process a while after its
// window or page 1 showed, in KiB; −1 where it was not read.
struct MemoryFigures {
    QString program;
    QString document;        // empty for the window without a document
    qint64 programKiB = -1;  // once opening has settled
    qint64 helperKiB = -1;   // −1 when the program had no helper process
    qint64 totalKiB = -1;
    qint64 peakTotalKiB = -1;  // the most of both together seen while opening
    int settleMs = 0;          // how long after page 1 showed the settled figures were read
    bool hasTarget = true;     // whether the memory target applies to it
};

// Quitting the viewer while it shows a document: from the request to end until the program and
// its helper process have both ended.
struct QuitFigures {
    QString document;
    QString request;               // how the program was asked to end
    QList<double> programEndedMs;  // one per run in which the program ended in time
    QList<double> allEndedMs;      // one per run in which the program and its helper ended in time
    int runs = 0;
    int withHelper = 0;  // runs in which the program had its helper process when asked
    int helperBusy = 0;  // runs in which the helper was drawing when asked
    double programEndedMedianMs() const { return DurationStats::medianOfMs(programEndedMs); }
    double allEndedMedianMs() const { return DurationStats::medianOfMs(allEndedMs); }
    double allEndedSlowestMs() const;  // −1 when some run did not end in time
};

// The bare stack's time to page 1 for one file of a folder of real documents.
struct SurveyEntry {
    QString name;
    QString path;
    double bareMs = -1;  // −1 when the file did not open or was not shown in time
};

// Starts the real program and the bare stack from a fresh process on a private display and
// times them from there, the way a user launches them.
class LaunchBenchmark {
public:
    struct Settings {
        int runs = 5;
        int limitMs = 30000;
        int surveyLimitMs = 5000;
        // After page 1 showed, before the memory is read: long enough for every page size of
        // the 5 000 pages to be read (about 1.5 s here).
        int settleMs = 4000;
        // After the window showed, before the viewer is asked to quit: long enough for the
        // helper to have drawn every fast page, short against the slow page's seconds.
        int quitHeadStartMs = 1000;
        int quitLimitMs = 10000;
    };
    using Progress = std::function<void(const QString&)>;

    LaunchBenchmark(PrivateDisplay& display, const QString& workFolder, Settings settings, Progress progress);

    // Alternates the two programs, `runs` times each.
    LaunchFigures firstPage(const QString& name, const QString& path, int pageCount);
    // The viewer without a document (unless `withEmptyWindow` is false), the viewer with `path`
    // and the bare stack with `path`, each read `settleMs` after it showed (−1: Settings::settleMs).
    QList<MemoryFigures> memory(const QString& name, const QString& path, int settleMs = -1,
                                bool withEmptyWindow = true);
    // Launches the viewer on `path` `runs` times and asks it to quit once its window is up.
    QuitFigures quit(const QString& name, const QString& path, QuitTimer::Request request);
    // One bare-stack launch per PDF file of `folder`, the slowest first.
    QList<SurveyEntry> survey(const QString& folder);

    static QString viewerProgram();
    static QString bareStackProgram();

private:
    MemoryFigures medianMemory(const QString& program, const QString& document, const QStringList& command,
                               LaunchTimer::Until until, int settleMs);

    MarkedDocuments _marked;
    LaunchTimer _timer;
    QuitTimer _quitTimer;
    Settings _settings;
    Progress _progress;
};
