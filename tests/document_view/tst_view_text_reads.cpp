#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"

#include <QSet>
#include <QTest>
#include <memory>

// Which page texts the view asks the engine for as the reader moves: those of the pages where the
// view comes to rest, never those of pages that only pass by on the way. The engine answers
// when the test says so, and the view's clock is stepped.
class TestViewTextReads : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesPassedOnTheWayAreNotRead_data();
    void pagesPassedOnTheWayAreNotRead();
    void aReadOfAPageLeftBehindIsGivenUp();

private:
    // Answers every render asked for so far; true when there was one.
    bool drawAll();
    // One frame on the view's clock at each look, every render answered; true once the move is over.
    bool moveEndsAsTheClockRuns();
    QSet<int> pagesRead() const;
    QSet<int> pagesInView() const;

    qint64 now = 0;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    std::unique_ptr<FakeDocumentEngine> fake;
    std::unique_ptr<PdfDocumentView> view;
};

void TestViewTextReads::init()
{
    now = 1000;
    fake = std::make_unique<FakeDocumentEngine>();
    view = std::make_unique<PdfDocumentView>(*fake, platform.clipboard, platform.urlOpener);
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    wireHandle(handle, *view);
    view->resize(1000, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void TestViewTextReads::cleanup()
{
    view.reset();
    fake.reset();
}

bool TestViewTextReads::drawAll()
{
    const QList<int> pending = fake->pendingRenders();
    for (int index : pending)
        fake->finishRender(index);
    QCoreApplication::processEvents();
    return !pending.isEmpty();
}

bool TestViewTextReads::moveEndsAsTheClockRuns()
{
    now += 16;
    drawAll();
    return !view->navigator().isMoveRunning();
}

QSet<int> TestViewTextReads::pagesRead() const
{
    QSet<int> pages;
    for (const FakeDocumentEngine::TextRead& read : fake->textReads)
        pages.insert(read.pageIndex);
    return pages;
}

QSet<int> TestViewTextReads::pagesInView() const
{
    QSet<int> pages;
    const QList<QRectF>& rects = view->navigator().layout().pageRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].intersects(view->navigator().visibleArea()))
            pages.insert(i);
    return pages;
}

void TestViewTextReads::pagesPassedOnTheWayAreNotRead_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pageNumber");  // where the move ends
    QTest::newRow("End") << int(Qt::Key_End) << 30;
    QTest::newRow("a page number") << 0 << 20;
}

void TestViewTextReads::pagesPassedOnTheWayAreNotRead()
{
    QFETCH(int, key);
    QFETCH(int, pageNumber);
    view->setDocument(QStringLiteral("/nowhere/thirty.pdf"), 1);
    QTRY_VERIFY(!fake->opens.isEmpty());
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(30));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    // At rest on page 1: the pages in view are read once their previews are there.
    QTRY_VERIFY((drawAll(), pagesRead() == pagesInView()));
    const QSet<int> readAtTheStart = pagesRead();

    if (key) {
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key(key));
    } else {
        handle.showPage(pageNumber);
    }
    QVERIFY(view->navigator().isMoveRunning());
    QTRY_VERIFY(moveEndsAsTheClockRuns());
    QCOMPARE(view->navigator().currentPage().value_or(-1), pageNumber);
    const QSet<int> atTheEnd = pagesInView();
    QVERIFY(atTheEnd.contains(pageNumber - 1));
    QTRY_VERIFY((drawAll(), pagesRead().contains(atTheEnd)));
    QCOMPARE(pagesRead(), readAtTheStart + atTheEnd);
}

// The engine may take seconds to read a page's text with every box: a read still under way for
// a page the reader jumps away from is given up (the engine stops it), and the page is read
// again when the reader comes back.
void TestViewTextReads::aReadOfAPageLeftBehindIsGivenUp()
{
    view->setDocument(QStringLiteral("/nowhere/thirty.pdf"), 1);
    QTRY_VERIFY(!fake->opens.isEmpty());
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(30));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    QTRY_VERIFY((drawAll(), pagesRead() == pagesInView()));
    const QList<FakeDocumentEngine::TextRead> atTheStart = fake->textReads;
    for (const FakeDocumentEngine::TextRead& read : atTheStart)
        QVERIFY(!read.promise->isCanceled());

    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_End);
    QVERIFY(view->navigator().isMoveRunning());
    for (const FakeDocumentEngine::TextRead& read : atTheStart)
        QVERIFY2(read.promise->isCanceled(), "a read of a page left behind went on");
    QTRY_VERIFY(moveEndsAsTheClockRuns());

    const qsizetype readsBefore = fake->textReads.size();
    QTest::keyClick(view.get(), Qt::Key_Home);
    QTRY_VERIFY(moveEndsAsTheClockRuns());
    QTRY_VERIFY((drawAll(), fake->textReads.size() > readsBefore));
    QSet<int> readAgain;
    for (qsizetype i = readsBefore; i < fake->textReads.size(); ++i)
        readAgain.insert(fake->textReads[i].pageIndex);
    QVERIFY(readAgain.contains(atTheStart.first().pageIndex));
}

QTEST_MAIN(TestViewTextReads)
#include "tst_view_text_reads.moc"
