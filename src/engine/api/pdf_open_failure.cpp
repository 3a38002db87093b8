#include "engine/api/pdf_open_failure.h"

PdfOpenFailure pdfOpenFailure(int number)
{
    using Kind = PdfOpenFailure::Kind;
    // A load that failed is never reported under the name of success: the module reports
    // some refusals without an error number.
    if (number == PdfiumError::Success)
        number = PdfiumError::Unknown;
    switch (number) {
    case PdfiumError::File:
        return {Kind::File, number, {}};
    case PdfiumError::Format:
        return {Kind::Format, number, {}};
    case PdfiumError::Password:
        return {Kind::Password, number, {}};
    case PdfiumError::Security:
        return {Kind::Security, number, {}};
    case PdfiumError::Page:
        return {Kind::Page, number, {}};
    default:
        return {Kind::Unknown, number, {}};
    }
}
