/*
 * Turns an open failure into one line of text. Kinds with a fixed message return first; what
 * remains is described by the engine's error number, with its name where the table has one.
 */
#include "document_view/open_failure_text.h"

namespace {
// PDFium's published names of its load error numbers.
const char* moduleErrorName(int number)
{
    switch (number) {
    case 0:
        return "FPDF_ERR_SUCCESS";
    case 1:
        return "FPDF_ERR_UNKNOWN";
    case 2:
        return "FPDF_ERR_FILE";
    case 3:
        return "FPDF_ERR_FORMAT";
    case 5:
        return "FPDF_ERR_SECURITY";
    case 6:
        return "FPDF_ERR_PAGE";
    case 7:
        return "FPDF_ERR_XFALOAD";
    case 8:
        return "FPDF_ERR_XFALAYOUT";
    // Number 4 has no case, so like other unlisted numbers it gives null and is shown without a
    // name.
    default:
        return nullptr;
    }
}
}  // namespace

QString openFailureText(const PdfOpenFailure& failure)
{
    if (failure.kind == PdfOpenFailure::Kind::Password)
        return QStringLiteral("PdfPasswordException: No password supplied by PasswordProvider.");
    if (failure.kind == PdfOpenFailure::Kind::EngineStopped)
        return QStringLiteral("PdfEngineException: The PDF engine stopped twice while opening this document.");
    if (failure.kind == PdfOpenFailure::Kind::EngineTimedOut)
        return QStringLiteral("PdfEngineException: The PDF engine took too long to open this document.");
    // The only one of these kinds whose text carries the failure's own detail.
    if (failure.kind == PdfOpenFailure::Kind::EngineUnavailable)
        return QStringLiteral("PdfEngineException: The PDF engine could not be started (%1).").arg(failure.detail);
    // Reached by the kinds not handled above, so moduleError matters only for them. A 3 reads
    // "FPDF_ERR_FORMAT: 3", a 42 reads "FPDF_GetLastError=42".
    const char* name = moduleErrorName(failure.moduleError);
    const QString error = name ? QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(failure.moduleError)
                               : QStringLiteral("FPDF_GetLastError=%1").arg(failure.moduleError);
    return QStringLiteral("PdfException: Failed to load PDF document (%1).").arg(error);
}
