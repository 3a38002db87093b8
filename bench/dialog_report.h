#pragma once

#include "dialog_run.h"

#include <QList>
#include <QString>

// What the program held after 1, 100, 300 and 600 opens (and after the last), through the
// open-file dialog and through loadPdf alone, as a Markdown table.
QString formatDialogReport(const QList<DialogFigures>& runs);
