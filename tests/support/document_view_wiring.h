#pragma once

class DocumentViewHandle;
class DocumentViewTarget;
class PdfDocumentView;

// Wires `handle` to `view` the way the viewer page does, for tests of the view on its own.
// Returns what the handle holds while the view is attached (its attachedView()).
DocumentViewTarget* wireHandle(DocumentViewHandle& handle, PdfDocumentView& view);
