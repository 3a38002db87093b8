#pragma once

#include "engine/api/pdf_open_failure.h"

#include <QPdfDocument>

// The PDFium error number behind a load error of the PDF module, which reports
// PDFium's errors through its own enumeration.
int pdfiumErrorNumber(QPdfDocument::Error error);
