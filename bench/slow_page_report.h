#pragma once

#include "launch_benchmark.h"
#include "slow_page_run.h"

#include <QList>
#include <QString>

// How the slow-page figures were taken.
struct SlowPageSetting {
    int pageCount = 0;
    int slowPageNumber = 0;  // 1-based
    int shapes = 0;          // filled rectangles the slow page draws
    double drawMs = 0;       // what the PDF module took for it here, by the calibration
    int runs = 0;
    int moveMs = 0;  // how long the view takes to move to a page it is sent to
    int quitRuns = 0;
    int quitHeadStartMs = 0;
};

// The slow-page figures as Markdown tables: actions taken while a page takes seconds to draw
// against the same actions without that page, quitting meanwhile, and how they compare with the
// targets.
QString formatSlowPageReport(const SlowPageSetting& setting, const QList<SlowPageComparison>& comparisons,
                             const QList<QuitFigures>& quits);
