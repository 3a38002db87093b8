#pragma once

#include "copy_run.h"

#include <QList>
#include <QString>

// The copy figures as a Markdown table, with the targets they are held to.
QString formatCopyReport(const QList<CopyFigures>& figures, int runs);
