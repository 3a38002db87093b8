#pragma once

class DocumentViewHandle;
class PdfDocumentView;

// Lets the controller's handle drive `view`: the handle holds it from the moment the view has
// opened a document until the view lets go of that document or goes away.
void attachToHandleWhileOpen(DocumentViewHandle& handle, PdfDocumentView& view);
