#pragma once

// Requests to the shared test engine (testEngine()) whose answers a test needs at once: each
// spins the event loop until the engine answers and gives an empty result when it never does,
// so that the check after it fails.

#include "engine/client/pdf_engine.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

PdfOpenResult openOrFail(const QString& path);
QImage renderOrFail(const PdfDocumentRef& document, int pageIndex, QSize size, QRect clip = {});
// Page 1's rotation as the page infos tell it; -1 without an answer.
int firstPageRotation(const PdfDocumentRef& document);
