#pragma once

#include "launch_benchmark.h"
#include "launch_report.h"
#include "name_filter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the launch part of the benchmark is asked to do.
struct LaunchOptions {
    int runs = 5;        // 0 skips the launch figures
    QString workFolder;  // marked copies of the documents go there
    QString onePage;     // generated documents; empty when not written
    QString fiveThousandPages;
    QString twentyThousandPages;  // for the memory figures only
    QString slowFirstPage;        // page 1 takes seconds to draw; empty to skip the quit figures
    QString slowFirstPageTwin;    // the same document without the slow page
    QString corpusFolder;         // real documents, used when the folder exists
    QStringList corpusFiles;      // file names in corpusFolder
    bool surveyCorpus = false;    // instead, launch the bare stack on every file and take the slowest
    int corpusPick = 4;
    NameFilter filter;  // measure only the documents it accepts
};

// A real document the launch figures used, for the other parts of the run.
struct CorpusDocument {
    QString name;
    QString path;
    int pageCount = 0;
};

struct LaunchResults {
    LaunchSetting setting;
    QList<LaunchFigures> launches;
    QList<MemoryFigures> memory;
    QList<SurveyEntry> survey;
    QList<QuitFigures> quits;
    QList<CorpusDocument> corpus;
    QStringList notes;  // why a part was skipped
};

// Starts a private X server and measures there launch to page 1, the memory of the program and
// its helper, and quitting while a page is being drawn.
LaunchResults measureLaunches(const LaunchOptions& options, const std::function<void(const QString&)>& progress);

// The page count as Qt's PDF module reads it; 0 when the file does not open.
int pdfPageCount(const QString& path);
