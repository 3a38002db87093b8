#pragma once

#include "key_action_run.h"
#include "looping_open_run.h"

#include <QList>
#include <QString>

// The figures of keys pressed on the view and of the looping file as Markdown tables.
QString formatPaperEndReport(const PaperEndFigures& figures, int runs);
QString formatLoopingOpenReport(const LoopingOpenFigures& figures, int headStartMs, int runs);
// `document`: what the keys were pressed on; `settleMs`: how long after the key the time was read.
QString formatActionCostReport(const QList<ActionCostFigures>& costs, const QString& document, int runs, int settleMs);
