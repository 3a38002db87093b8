#pragma once

#include "document_run.h"

#include <QList>
#include <QString>

// The scrolls at a set pace (reading speed, a flick) as a Markdown table, and how they compare
// with the target of no blank page at reading speed.
QString formatPacedScrollReport(const QList<DocumentFigures>& runs, double seconds);
