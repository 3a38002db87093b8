#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/stepped_fake_view.h"

#include <QAccessible>
#include <QSet>
#include <QTest>
#include <memory>

// Which page texts the view asks the engine for as the reader moves: those of the pages where the
// view comes to rest, once it has stood there for a while, never those of pages that only pass
// by on the way; the page under the pointer at once. The engine answers when the test says so,
// and the view's clock is stepped.
class TestViewTextReads : public QObject, public SteppedFakeView {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesPassedOnTheWayAreNotRead_data();
    void pagesPassedOnTheWayAreNotRead();
    void pagesLeftBeforeTheRestIsOverAreNotRead();
    void theViewComesBackToReadOnceRested();
    void thePageUnderThePointerIsReadAtOnce();
    void whatNeedsTheTextReadsItAtOnce_data();
    void whatNeedsTheTextReadsItAtOnce();
    void aReadOfAPageLeftBehindIsGivenUp();

private:
    void open(int pageCount);
    // Every render answered, and the view's clock stepped past its rest on the pages in view.
    void drawAndRest();
    // The view looks again at its rest on the pages in view, `ms` later on its clock.
    void restFor(qint64 ms);
    // Answers every render asked for so far; true when there was one.
    bool drawAll();
    // One frame on the view's clock at each look, every render answered; true once the move is over.
    bool moveEndsAsTheClockRuns();
    QSet<int> pagesRead() const;
    bool hasPreview(int pageIndex) const;
    QSet<int> pagesInView() const;
};

void TestViewTextReads::init()
{
    QVERIFY(showView());
}

void TestViewTextReads::cleanup()
{
    releaseView();
}

void TestViewTextReads::open(int pageCount)
{
    view->setDocument(QStringLiteral("/nowhere/long.pdf"), 1);
    QTRY_VERIFY(!fake->opens.isEmpty());
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(pageCount));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
}

void TestViewTextReads::drawAndRest()
{
    drawAll();
    restFor(TextReadRest::kRestMs);
}

void TestViewTextReads::restFor(qint64 ms)
{
    now += ms;
    PdfDocumentViewTestSeam::lookAtTextRest(*view);
    QCoreApplication::processEvents();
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

bool TestViewTextReads::hasPreview(int pageIndex) const
{
    const PageImages* images = view->images().find(pageIndex);
    return images && !images->preview.isNull();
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
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pageNumber");  // where the move ends
    QTest::newRow("End") << 30 << int(Qt::Key_End) << 30;
    QTest::newRow("End on 5000 pages") << 5000 << int(Qt::Key_End) << 5000;
    QTest::newRow("a page number") << 30 << 0 << 20;
}

// Nothing is read as the view opens, moves and comes to rest with every image drawn; the pages
// in view are read once it has stood on them for the rest's time, not a moment before.
void TestViewTextReads::pagesPassedOnTheWayAreNotRead()
{
    QFETCH(int, pageCount);
    QFETCH(int, key);
    QFETCH(int, pageNumber);
    open(pageCount);
    QTRY_VERIFY((drawAll(), hasPreview(0)));
    QVERIFY(fake->textReads.isEmpty());
    // At rest on page 1: the pages in view are read once their previews are there.
    QTRY_VERIFY((drawAndRest(), pagesRead() == pagesInView()));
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
    while (drawAll())
        ;
    for (int page : atTheEnd)
        QVERIFY(hasPreview(page));
    // The move came to rest a frame or two before the clock stands now.
    QCOMPARE(pagesRead(), readAtTheStart);
    restFor(TextReadRest::kRestMs / 2);
    QCOMPARE(pagesRead(), readAtTheStart);
    restFor(TextReadRest::kRestMs / 2);
    QCOMPARE(pagesRead(), readAtTheStart + atTheEnd);
}

// End, and back to page 1 before the view has rested at the end: the pages there are never read.
void TestViewTextReads::pagesLeftBeforeTheRestIsOverAreNotRead()
{
    open(5000);
    QTRY_VERIFY((drawAndRest(), pagesRead() == pagesInView()));
    const QSet<int> readAtTheStart = pagesRead();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_End);
    QTRY_VERIFY(moveEndsAsTheClockRuns());
    while (drawAll())
        ;
    restFor(TextReadRest::kRestMs / 2);
    QTest::keyClick(view.get(), Qt::Key_Home);
    QTRY_VERIFY(moveEndsAsTheClockRuns());
    QTRY_VERIFY((drawAndRest(), !view->navigator().isMoveRunning() && pagesInView() == readAtTheStart));
    restFor(10 * TextReadRest::kRestMs);
    QCOMPARE(pagesRead(), readAtTheStart);
}

// Nothing else happens once the previews are drawn: the view comes back by itself to look at its
// rest, and reads the pages in view once the clock says it has rested long enough.
void TestViewTextReads::theViewComesBackToReadOnceRested()
{
    open(30);
    QTRY_VERIFY((drawAll(), hasPreview(0)));
    while (drawAll())
        ;
    QVERIFY(fake->textReads.isEmpty());
    now += TextReadRest::kRestMs;
    QTRY_COMPARE(pagesRead(), pagesInView());
}

// The text cursor shows over text: the page under the pointer is read as it comes over it, before
// any rest.
void TestViewTextReads::thePageUnderThePointerIsReadAtOnce()
{
    open(30);
    QTRY_VERIFY((drawAll(), hasPreview(0)));
    QVERIFY(fake->textReads.isEmpty());
    const QRectF page1 = view->navigator().transform().toScreen(view->navigator().layout().pageRect(0));
    QTest::mouseMove(view.get(), page1.center().toPoint());
    QTRY_COMPARE(pagesRead(), QSet<int>{0});
    QCOMPARE(fake->textReads.size(), 1);
}

// The engine may take seconds to read a page's text with every box: a read still under way for
// a page the reader jumps away from is given up (the engine stops it), and the page is read
// again when the reader comes back.
void TestViewTextReads::whatNeedsTheTextReadsItAtOnce_data()
{
    QTest::addColumn<QString>("asker");
    QTest::newRow("Cmd+A: the selection is painted") << "select all";
    QTest::newRow("everything selected, then End") << "select all, End";
    QTest::newRow("an assistive tool asks for the text in view") << "assistive tool";
}

// No rest needed: what the reader asked for (a selection to paint) or an assistive tool wants is
// read as soon as the previews of the pages in view are there.
void TestViewTextReads::whatNeedsTheTextReadsItAtOnce()
{
    QFETCH(QString, asker);
    open(5000);
    QTRY_VERIFY((drawAll(), hasPreview(0)));
    QVERIFY(fake->textReads.isEmpty());
    view->setFocus();
    if (asker.startsWith(QLatin1String("select all"))) {
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(view->selection().isAll());
    } else {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->characterCount(), 0);  // nothing read yet
    }
    QTRY_COMPARE(pagesRead(), pagesInView());
    if (asker.endsWith(QLatin1String("End"))) {
        QTest::keyClick(view.get(), Qt::Key_End);
        QTRY_VERIFY(moveEndsAsTheClockRuns());
        QTRY_VERIFY((drawAll(), pagesRead().contains(pagesInView())));
        QVERIFY(pagesInView().contains(4999));
    }
}

void TestViewTextReads::aReadOfAPageLeftBehindIsGivenUp()
{
    open(30);
    QTRY_VERIFY((drawAndRest(), pagesRead() == pagesInView()));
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
    QTRY_VERIFY((drawAndRest(), fake->textReads.size() > readsBefore));
    QSet<int> readAgain;
    for (qsizetype i = readsBefore; i < fake->textReads.size(); ++i)
        readAgain.insert(fake->textReads[i].pageIndex);
    QVERIFY(readAgain.contains(atTheStart.first().pageIndex));
}

QTEST_MAIN(TestViewTextReads)
#include "tst_view_text_reads.moc"
