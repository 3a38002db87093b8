/*
 * Builds the binding between handle and view and returns it as a target.
 */
#include "support/document_view_wiring.h"

#include "pdf_viewer/presentation/pages/document_view_binding.h"

DocumentViewTarget* wireHandle(DocumentViewHandle& handle, PdfDocumentView& view)
{
    return new DocumentViewBinding(handle, &view);
}
