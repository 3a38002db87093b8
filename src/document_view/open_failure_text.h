#pragma once

#include "engine/api/document_engine.h"

#include <QString>

// The text the failure display shows for a file that could not be opened: the failure kind's
// name, ": ", then the message, naming the engine's error where there is one to name.
QString openFailureText(const PdfOpenFailure& failure);
