#pragma once

#include "launch_benchmark.h"

#include <QList>
#include <QSize>
#include <QString>

// What the launch figures were taken with.
struct LaunchSetting {
    QSize screen;
    int runs = 0;
    QString corpusFolder;  // empty when no corpus was used
    QString corpusChoice;  // how the corpus documents were chosen
    int memorySettleMs = 0;
};

// The launch figures as Markdown tables: time to page 1 on screen against the bare stack,
// the memory of the program and its helper, the corpus survey, and how they compare with the
// targets.
QString formatLaunchReport(const LaunchSetting& setting, const QList<LaunchFigures>& launches,
                           const QList<MemoryFigures>& memory, const QList<SurveyEntry>& survey);
