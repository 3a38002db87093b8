/*
 * Translates a load error in two steps: the PDF module's enumeration becomes a PDFium error
 * number, and that number becomes a failure holding a kind and the number itself. Both steps fall
 * back to the unknown error, so an unexpected value still gives a usable failure.
 */
#include "document_view/engine/pdf_open_failure.h"

int pdfiumErrorNumber(QPdfDocument::Error error)
{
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
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when the enumeration gains one.
    return PdfiumError::Unknown;
}

PdfOpenFailure pdfOpenFailure(int number)
{
    using Kind = PdfOpenFailure::Kind;
    // A load that failed is never reported under the name of success: the module reports
    // some refusals without an error number.
    if (number == PdfiumError::Success)
        number = PdfiumError::Unknown;
    switch (number) {
    case PdfiumError::File: return {Kind::File, number, {}};
    case PdfiumError::Format: return {Kind::Format, number, {}};
    case PdfiumError::Password: return {Kind::Password, number, {}};
    case PdfiumError::Security: return {Kind::Security, number, {}};
    case PdfiumError::Page: return {Kind::Page, number, {}};
    default: return {Kind::Unknown, number, {}};
    }
}
