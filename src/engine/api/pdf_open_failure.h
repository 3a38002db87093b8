#pragma once

#include <QString>

// Why a file could not be opened, in the engine's own terms; the failure display words it.
struct PdfOpenFailure {
    enum class Kind {
        File,
        Format,
        Password,
        Security,
        Page,
        Unknown,
        EngineStopped,      // the engine ended twice while opening the file
        EngineUnavailable,  // the engine could not be started
        EngineTimedOut,     // the engine worked on opening the file past its deadline
    };
    Kind kind = Kind::Unknown;
    int moduleError = 1;  // the PDF module's error number (PDFium's FPDF_ERR_*)
    QString detail;       // for EngineUnavailable: why, in the loader's words
};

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

// The failure of a load that ended with PDFium error `number`; a failed load that names no
// error (0, success) is an unknown failure (1).
PdfOpenFailure pdfOpenFailure(int number);
