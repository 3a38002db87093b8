/*
 * Turns a load failure into text in two steps: a QPdfDocument error becomes a PDFium error number,
 * and a number becomes a message.
 */
#include "document_view/engine/pdf_failure_text.h"

int pdfiumErrorNumber(QPdfDocument::Error error)
{
    // There is no default label, so a compiler can warn when the enum gains a value; the return
    // below the switch answers for such a value.
    switch (error) {
    case QPdfDocument::Error::None:
        return PdfiumError::Success;
    case QPdfDocument::Error::Unknown:
    case QPdfDocument::Error::DataNotYetAvailable:
        return PdfiumError::Unknown;
    case QPdfDocument::Error::FileNotFound:
        return PdfiumError::File;
    case QPdfDocument::Error::InvalidFileFormat:
        return PdfiumError::Format;
    case QPdfDocument::Error::IncorrectPassword:
        return PdfiumError::Password;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfiumError::Security;
    }
    return PdfiumError::Unknown;
}

static const char* pdfiumErrorName(int number)
{
    // 4 has no name here and gives null, like any number not listed, so callers must check the
    // result.
    switch (number) {
    case 0: return "FPDF_ERR_SUCCESS";
    case 1: return "FPDF_ERR_UNKNOWN";
    case 2: return "FPDF_ERR_FILE";
    case 3: return "FPDF_ERR_FORMAT";
    case 5: return "FPDF_ERR_SECURITY";
    case 6: return "FPDF_ERR_PAGE";
    case 7: return "FPDF_ERR_XFALOAD";
    case 8: return "FPDF_ERR_XFALAYOUT";
    default: return nullptr;
    }
}

QString pdfLoadFailureText(int number)
{
    if (number == PdfiumError::Password)
        return QStringLiteral("PdfPasswordException: No password supplied by PasswordProvider.");
    const char* name = pdfiumErrorName(number);
    // 3 gives "FPDF_ERR_FORMAT: 3"; a number without a name, say 42, gives "FPDF_GetLastError=42".
    const QString error = name ? QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(number)
                               : QStringLiteral("FPDF_GetLastError=%1").arg(number);
    return QStringLiteral("PdfException: Failed to load PDF document (%1).").arg(error);
}
