#include "pdf_viewer/presentation/pages/view_handle_attachment.h"

#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"

void attachToHandleWhileOpen(DocumentViewHandle& handle, PdfDocumentView& view)
{
    DocumentViewTarget* target = &view;
    QObject::connect(&view, &PdfDocumentView::documentOpened, &view, [&handle, target] { handle.attach(target); });
    // The view says so first thing when it goes away, while it can still answer; the handle then
    // never reaches a view that is being destroyed. Only the view's own attachment is undone.
    QObject::connect(&view, &PdfDocumentView::documentReleased, &view, [&handle, target] { handle.detach(target); });
    QObject::connect(&view, &QObject::destroyed, [&handle, target] { handle.detach(target); });
    if (view.state() == PdfDocumentView::State::Open)
        handle.attach(target);
}
