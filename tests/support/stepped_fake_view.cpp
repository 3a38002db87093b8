/*
 * Builds a view over a fake engine with the test's clock, and takes both down again.
 */
#include "support/stepped_fake_view.h"

#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"

#include <QTest>

bool SteppedFakeView::showView()
{
    now = 1000;
    fake = std::make_unique<FakeDocumentEngine>();
    view = std::make_unique<PdfDocumentView>(*fake, platform.clipboard, platform.urlOpener);
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    wireHandle(handle, *view);
    view->resize(1000, 800);
    view->show();
    return QTest::qWaitForWindowExposed(view.get());
}

void SteppedFakeView::releaseView()
{
    // The view was built over the engine, so it has to go first.
    view.reset();
    fake.reset();
}
