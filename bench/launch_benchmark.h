#pragma once

#include "launch_timer.h"
#include "marked_document.h"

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
    double viewerMedianMs() const;
    double bareMedianMs() const;
    double viewerToolbarMedianMs() const;
    double ratio() const;  // −1 when either side never showed page 1
};

// Resident memory of one program a while after its window or page 1 showed.
struct MemoryFigures {
    QString program;
    QString document;  // empty for the window without a document
    qint64 residentKiB = -1;      // once opening has settled
    qint64 peakResidentKiB = -1;  // the most seen while opening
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
    };
    using Progress = std::function<void(const QString&)>;

    LaunchBenchmark(PrivateDisplay& display, const QString& workFolder, Settings settings, Progress progress);

    // Alternates the two programs, `runs` times each.
    LaunchFigures firstPage(const QString& name, const QString& path, int pageCount);
    // The viewer without a document, the viewer with `path` and the bare stack with `path`.
    QList<MemoryFigures> memory(const QString& name, const QString& path);
    // One bare-stack launch per PDF file of `folder`, the slowest first.
    QList<SurveyEntry> survey(const QString& folder);

    static QString viewerProgram();
    static QString bareStackProgram();

private:
    MemoryFigures medianResident(const QString& program, const QString& document, const QStringList& command,
                                 LaunchTimer::Until until);

    MarkedDocuments _marked;
    LaunchTimer _timer;
    Settings _settings;
    Progress _progress;
};
