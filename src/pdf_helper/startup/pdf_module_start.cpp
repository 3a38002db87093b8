#include "pdf_helper/startup/pdf_module_start.h"

#include <QPdfDocument>
#include <ctime>

void startPdfModuleBeforeLockdown()
{
    // The local time zone, read once by the C library (the PDF module asks for local times).
    tzset();
    // The PDF module is started while any document exists and stopped with the last one;
    // this one is never destroyed.
    static QPdfDocument* const keepsModuleStarted = new QPdfDocument;
    Q_UNUSED(keepsModuleStarted);
}
