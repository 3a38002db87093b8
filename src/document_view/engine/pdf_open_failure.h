#pragma once

#include "document_view/engine/document_engine.h"

#include <QPdfDocument>

// PDFium's load error numbers (FPDF_GetLastError).
namespace PdfiumError {
constexpr int Success = 0;
constexpr int Unknown = 1;
constexpr int File = 2;
constexpr int Format = 3;
constexpr int Password = 4;
constexpr int Security = 5;
constexpr int Page = 6;
}  // namespace PdfiumError

// The PDFium error number behind a load error of the PDF module, which reports
// PDFium's errors through its own enumeration.
int pdfiumErrorNumber(QPdfDocument::Error error);

// The failure of a load that ended with PDFium error `number`; a failed load that names no
// error (0, success) is an unknown failure (1).
PdfOpenFailure pdfOpenFailure(int number);
