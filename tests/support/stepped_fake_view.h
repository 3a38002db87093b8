#pragma once

#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"

#include <memory>

// A document view, 1000 × 800 and shown, over the fake engine, its clock `now` stepped by the
// test, wired to a handle as the controller's is. For a test class to derive from: showView()
// in its init, releaseView() in its cleanup.
struct SteppedFakeView {
    // False when the window system never showed the view.
    bool showView();
    void releaseView();

    qint64 now = 0;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    std::unique_ptr<FakeDocumentEngine> fake;
    std::unique_ptr<PdfDocumentView> view;
};
