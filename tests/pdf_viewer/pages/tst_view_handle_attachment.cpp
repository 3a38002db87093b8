#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "pdf_viewer/presentation/pages/view_handle_attachment.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QTest>
#include <memory>

// The handle as the page wires it to real document views.
class TestViewHandleAttachment : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void attachesOnceADocumentHasOpened();
    void aViewThatAlreadyHoldsADocumentIsAttachedAtOnce();
    void readyOnlyWhileTheAttachedViewIsLaidOut();
    void detachesWhenTheViewGoesAway_data();
    void detachesWhenTheViewGoesAway();
    void anOldViewLettingGoKeepsItsSuccessor_data();
    void anOldViewLettingGoKeepsItsSuccessor();
    void operationsReachTheAttachedView();

private:
    // A shown view of `size` on `engine` (the real one unless given), attached to `handle` while open.
    std::unique_ptr<PdfDocumentView> boundView(DocumentViewHandle& handle, QSize size = QSize(600, 500),
                                               DocumentEngine* engine = nullptr);

    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    PdfFixtures fixtures;
    QString fourPages;
    QString twoPages;
};

void TestViewHandleAttachment::initTestCase()
{
    QVERIFY(fixtures.isValid());
    fourPages = fixtures.uniform("four.pdf", 4);
    twoPages = fixtures.uniform("two.pdf", 2, QSizeF(300, 400));
    QVERIFY(!fourPages.isEmpty() && !twoPages.isEmpty());
}

std::unique_ptr<PdfDocumentView> TestViewHandleAttachment::boundView(DocumentViewHandle& handle, QSize size,
                                                                     DocumentEngine* engine)
{
    auto view =
        std::make_unique<PdfDocumentView>(engine ? *engine : testEngine(), platform.clipboard, platform.urlOpener);
    view->resize(size);
    view->show();
    attachToHandleWhileOpen(handle, *view);
    return view;
}

void TestViewHandleAttachment::attachesOnceADocumentHasOpened()
{
    DocumentViewHandle handle;
    auto view = boundView(handle);
    const DocumentViewTarget* target = view.get();
    view->setDocument(fourPages, 1);
    QCOMPARE(handle.attachedView(), nullptr);  // still loading
    QTRY_VERIFY(handle.viewReady());
    QCOMPARE(handle.attachedView(), target);

    // Loading another file lets go at once; the new document attaches again.
    view->setDocument(twoPages, 2);
    QCOMPARE(handle.attachedView(), nullptr);
    QVERIFY(!handle.viewReady());
    QTRY_VERIFY(handle.viewReady());
    QCOMPARE(handle.attachedView(), target);
    QCOMPARE(view->pageCount(), 2);
}

void TestViewHandleAttachment::aViewThatAlreadyHoldsADocumentIsAttachedAtOnce()
{
    DocumentViewHandle unused;
    auto view = boundView(unused);
    view->setDocument(fourPages, 1);
    QTRY_VERIFY(unused.viewReady());

    DocumentViewHandle handle;
    attachToHandleWhileOpen(handle, *view);
    QCOMPARE(handle.attachedView(), view.get());
    QVERIFY(handle.viewReady());
}

void TestViewHandleAttachment::readyOnlyWhileTheAttachedViewIsLaidOut()
{
    DocumentViewHandle handle;
    auto view = boundView(handle, QSize(600, 0));  // no height: nothing to lay out in
    view->setDocument(fourPages, 1);
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Open);
    QCOMPARE(handle.attachedView(), view.get());
    QVERIFY(!handle.viewReady());
    QCOMPARE(handle.stepZoomIn(), 1.0);  // not passed on until the view is laid out

    view->resize(600, 500);
    QTRY_VERIFY(handle.viewReady());
}

void TestViewHandleAttachment::detachesWhenTheViewGoesAway_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("with an open document") << true;
    QTest::newRow("while loading") << false;
}

// On an engine that answers when the test says so: an open under way is answered only once the
// view is gone.
void TestViewHandleAttachment::detachesWhenTheViewGoesAway()
{
    QFETCH(bool, opened);
    FakeDocumentEngine engine;
    DocumentViewHandle handle;
    auto view = boundView(handle, QSize(600, 500), &engine);
    view->setDocument(fourPages, 1);
    QCOMPARE(engine.opens.size(), 1);
    const std::shared_ptr<QPromise<PdfOpenResult>> opening = engine.opens[0];
    if (opened) {
        opening->addResult(FakeDocumentEngine::openResult(4));
        opening->finish();
        QTRY_VERIFY(handle.viewReady());
    }
    view.reset();
    QCOMPARE(handle.attachedView(), nullptr);
    // Nothing is passed on to the view that is gone.
    handle.showPage(2);
    QCOMPARE(handle.stepZoomOut(), 1.0);
    if (opened)
        return;
    // The open under way is given up, and its answer, coming after all, finds no view to attach.
    QVERIFY(opening->isCanceled());
    opening->addResult(FakeDocumentEngine::openResult(4));
    opening->finish();
    QCoreApplication::processEvents();
    QCOMPARE(handle.attachedView(), nullptr);
    QVERIFY(!handle.viewReady());
}

void TestViewHandleAttachment::anOldViewLettingGoKeepsItsSuccessor_data()
{
    QTest::addColumn<bool>("oldViewDestroyed");  // or else it loads another file
    QTest::newRow("old view destroyed") << true;
    QTest::newRow("old view loads another file") << false;
}

void TestViewHandleAttachment::anOldViewLettingGoKeepsItsSuccessor()
{
    QFETCH(bool, oldViewDestroyed);
    DocumentViewHandle handle;
    auto oldView = boundView(handle);
    oldView->setDocument(fourPages, 1);
    QTRY_VERIFY(handle.viewReady());

    auto newView = boundView(handle);
    const DocumentViewTarget* successor = newView.get();
    newView->setDocument(twoPages, 1);
    QTRY_COMPARE(handle.attachedView(), successor);

    if (oldViewDestroyed)
        oldView.reset();
    else
        oldView->setDocument(twoPages, 2);
    QCOMPARE(handle.attachedView(), successor);
    QTRY_VERIFY(handle.viewReady());
}

void TestViewHandleAttachment::operationsReachTheAttachedView()
{
    DocumentViewHandle handle;
    auto view = boundView(handle);
    view->setDocument(fourPages, 1);
    QTRY_VERIFY(handle.viewReady());
    const double opened = view->navigator().zoom();

    handle.showPage(3);
    QTRY_COMPARE(view->navigator().currentPage().value_or(-1), 3);
    const double zoomedIn = handle.stepZoomIn();
    QVERIFY(zoomedIn > opened);
    QTRY_COMPARE(view->navigator().zoom(), zoomedIn);
    const double zoomedOut = handle.stepZoomOut();
    QVERIFY(zoomedOut < zoomedIn);
    QTRY_COMPARE(view->navigator().zoom(), zoomedOut);
    handle.applyZoom(QPointF(0, 0), 1.0);
    QTRY_COMPARE(view->navigator().zoom(), 1.0);
}

QTEST_MAIN(TestViewHandleAttachment)
#include "tst_view_handle_attachment.moc"
