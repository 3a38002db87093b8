#pragma once

#include "document_view/pdf_document_view.h"

// What tests reach inside a document view: the clock that its moves, glides, file watch,
// preview waits and text reads read, the frames of a glide, and the scheduler that decides its renders.
class PdfDocumentViewTestSeam {
public:
    // Replaces the view's clock (milliseconds from any fixed start), so that a test can hold
    // time still and step it.
    static void setClock(PdfDocumentView& view, std::function<qint64()> nowMs)
    {
        view._steppedClock = std::move(nowMs);
    }
    // One frame of the glide under way, as its timer runs it: with the clock stepped between
    // frames, a test runs a whole glide without waiting for the timer.
    static void runGlideFrame(PdfDocumentView& view) { view._onGlideFrame(); }
    static const RenderScheduler& scheduler(const PdfDocumentView& view) { return view._scheduler; }
    // Looks whether the view has rested long enough on its pages to read their text, as its timer
    // does once the rest may be over: with the clock stepped, a test need not wait for the timer.
    static void lookAtTextRest(PdfDocumentView& view) { view._readTextOfPagesInView(); }
};
