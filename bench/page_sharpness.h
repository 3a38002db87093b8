#pragma once

class PdfDocumentView;

// Sharp: the page's current preview is in and, when the zoom needs more pixels than the preview
// has, a partial image at screen resolution covers the page's visible part. Only meaningful once
// the view is laid out.
bool isPageSharp(const PdfDocumentView& view, int pageIndex);

// Whether a preview render of the page was asked for and has not come back yet.
bool isPreviewPending(const PdfDocumentView& view, int pageIndex);
