#pragma once

#include "reopen_run.h"

#include <QString>

// The memory and descriptors of the program and its helper after each pass over the same
// documents, and what each pass added, as Markdown tables.
QString formatReopenReport(const ReopenFigures& figures);
