#pragma once

#include "launch_benchmark.h"
#include "launch_report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the launch part of the benchmark is asked to do.
struct LaunchOptions {
    int runs = 5;               // 0 skips the launch figures
    QString workFolder;         // marked copies of the documents go there
    QString onePage;            // generated documents; empty when not written
    QString fiveThousandPages;
    QString corpusFolder;       // real documents, used when the folder exists
    QStringList corpusFiles;    // file names in corpusFolder
    bool surveyCorpus = false;  // instead, launch the bare stack on every file and take the slowest
    int corpusPick = 4;
    QString only;               // measure only the documents whose name contains it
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
    QList<CorpusDocument> corpus;
    QStringList notes;  // why a part was skipped
};

// Starts a private X server and measures launch to page 1 and resident memory there.
LaunchResults measureLaunches(const LaunchOptions& options, const std::function<void(const QString&)>& progress);

// The page count as Qt's PDF module reads it; 0 when the file does not open.
int pdfPageCount(const QString& path);
