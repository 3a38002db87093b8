/*
 * Attaches through the page's own helper, then returns the view as its DocumentViewTarget base.
 */
#include "support/document_view_wiring.h"

#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/pages/view_handle_attachment.h"

DocumentViewTarget* wireHandle(DocumentViewHandle& handle, PdfDocumentView& view)
{
    attachToHandleWhileOpen(handle, view);
    return &view;
}
