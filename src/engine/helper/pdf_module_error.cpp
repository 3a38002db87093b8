/*
 * Translates the PDF module's load errors into PDFium's numbers, with data that is not yet
 * available counted as an unknown error.
 */
#include "engine/helper/pdf_module_error.h"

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
    // Reached for a value the switch does not list; without a default case, compilers can warn
    // when the enumeration grows.
    return PdfiumError::Unknown;
}
