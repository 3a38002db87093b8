#include "document_view/model/page_image_policy.h"
#include "document_view/model/page_part_plan.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/stepped_fake_view.h"

#include <QTest>
#include <algorithm>
#include <memory>

// Which renders the view asks of the engine when a page move jumps far into a long document: a
// preview of every page around where the move comes to rest and, for each page showing there,
// one image of what shows at the screen's resolution; nothing for the pages that only pass by on
// the way. The engine draws one request at a time, pages in view first, as the real one does;
// it answers when the test says so, and the view's clock is stepped.
class TestViewJumpRenders : public QObject, public SteppedFakeView {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void farMoveAsksOnlyForWhereItComesToRest_data();
    void farMoveAsksOnlyForWhereItComesToRest();

private:
    void openLongDocument(const QList<QSizeF>& sizes);
    // Answers the next render the engine would take: the oldest of a page in view, else the
    // oldest. True when there was one.
    bool drawNext();
    // One frame on the view's clock, the engine drawing one render meanwhile when it `draws`;
    // true once the move is over.
    bool moveEndsAsTheClockRuns(bool draws);
    // Nothing asked of the engine, nothing more to ask: the view has all it wants where it stands.
    bool settled();
    // Each render asked from `first` on, as "page N preview" or "page N screen".
    QStringList rendersAskedFrom(qsizetype first) const;
    QList<int> pagesMeeting(const QRectF& area) const;
};

void TestViewJumpRenders::init()
{
    QVERIFY(showView());
}

void TestViewJumpRenders::cleanup()
{
    releaseView();
}

void TestViewJumpRenders::openLongDocument(const QList<QSizeF>& sizes)
{
    view->setDocument(QStringLiteral("/nowhere/long.pdf"), 1);
    QTRY_VERIFY(!fake->opens.isEmpty());
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(int(sizes.size())));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    // Every page's size is known before the move, so the layout stays as it is under it.
    QTRY_VERIFY(!fake->pageInfoReads.isEmpty());
    QCOMPARE(fake->pageInfoReads[0].firstPageIndex, 1);
    fake->finishPageInfoRead(0, sizes.mid(1));
    QTRY_VERIFY(view->arePageSizesSettled());
    QCOMPARE(view->navigator().layout().pageRect(int(sizes.size()) - 1).size(), sizes.last());
}

bool TestViewJumpRenders::drawNext()
{
    const QList<int> pending = fake->pendingRenders();
    if (pending.isEmpty())
        return false;
    const auto inView = std::find_if(pending.cbegin(), pending.cend(), [this](int index) {
        return fake->renders[index].priority == PdfRequestPriority::Visible;
    });
    fake->finishRender(inView != pending.cend() ? *inView : pending.first());
    QCoreApplication::processEvents();
    return true;
}

bool TestViewJumpRenders::moveEndsAsTheClockRuns(bool draws)
{
    now += 16;
    if (draws)
        drawNext();
    return !view->navigator().isMoveRunning();
}

bool TestViewJumpRenders::settled()
{
    return !drawNext() && PdfDocumentViewTestSeam::scheduler(*view).isIdle();
}

QStringList TestViewJumpRenders::rendersAskedFrom(qsizetype first) const
{
    QStringList asked;
    for (qsizetype i = first; i < fake->renders.size(); ++i) {
        const FakeDocumentEngine::Render& render = fake->renders[i];
        asked << QStringLiteral("page %1 %2")
                     .arg(render.pageIndex + 1)
                     .arg(render.isPreview() ? QStringLiteral("preview") : QStringLiteral("screen"));
    }
    asked.sort();
    return asked;
}

QList<int> TestViewJumpRenders::pagesMeeting(const QRectF& area) const
{
    QList<int> pages;
    const QList<QRectF>& rects = view->navigator().layout().pageRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].intersects(area))
            pages << i + 1;
    }
    return pages;
}

void TestViewJumpRenders::farMoveAsksOnlyForWhereItComesToRest_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<int>("key");         // a view key, or 0 for a page move from the handle
    QTest::addColumn<int>("pageNumber");  // where the move ends
    // Busy: page 1's images are still being drawn when the move starts, and the engine draws
    // nothing more until it ends. Otherwise everything at page 1 is drawn before, and the engine
    // draws one image a frame during the move.
    QTest::addColumn<bool>("engineBusy");
    QTest::addColumn<QList<int>>("previews");
    QTest::addColumn<QList<int>>("screenImages");

    const QSizeF portrait(595, 842);
    const QSizeF landscape(842, 595);
    const QList<QSizeF> allPortrait(5000, portrait);
    QList<QSizeF> portraitThenLandscape = allPortrait;
    portraitThenLandscape.last() = landscape;
    // The landscape last page leaves room for the foot of page 4999 above it. With the engine
    // busy, the pages in view show their images of what shows until their previews come; one
    // asked for again while the engine is still at it is not drawn twice.
    QTest::newRow("End, last page landscape, engine busy") << portraitThenLandscape << int(Qt::Key_End) << 5000 << true
                                                           << QList<int>{4999, 5000} << QList<int>{4999, 5000};
    // The pages around the end meet the cache area in the move's last frames: their previews,
    // drawn then, are there when it comes to rest, and nothing else is needed.
    QTest::newRow("End, last page landscape, engine keeping up")
        << portraitThenLandscape << int(Qt::Key_End) << 5000 << false << QList<int>{4999, 5000} << QList<int>{};
    QTest::newRow("End, all portrait, engine busy")
        << allPortrait << int(Qt::Key_End) << 5000 << true << QList<int>{4999, 5000} << QList<int>{5000};
    QTest::newRow("End, all portrait, engine keeping up")
        << allPortrait << int(Qt::Key_End) << 5000 << false << QList<int>{4999, 5000} << QList<int>{};
    QTest::newRow("a page number from the handle, engine busy")
        << allPortrait << 0 << 2500 << true << QList<int>{2499, 2500, 2501} << QList<int>{2500};
    QTest::newRow("a page number from the handle, engine keeping up")
        << allPortrait << 0 << 2500 << false << QList<int>{2499, 2500, 2501} << QList<int>{};
}

void TestViewJumpRenders::farMoveAsksOnlyForWhereItComesToRest()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(int, key);
    QFETCH(int, pageNumber);
    QFETCH(bool, engineBusy);
    QFETCH(QList<int>, previews);
    QFETCH(QList<int>, screenImages);
    openLongDocument(sizes);
    if (engineBusy)
        QTRY_VERIFY(!fake->pendingRenders().isEmpty());
    else
        QTRY_VERIFY(settled());
    const qsizetype askedBefore = fake->renders.size();
    const QList<int> pendingBefore = fake->pendingRenders();

    if (key) {
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key(key));
    } else {
        handle.showPage(pageNumber);
    }
    QVERIFY(view->navigator().isMoveRunning());
    // What was asked for page 1 is given up as the move starts, before the engine takes it.
    QCoreApplication::processEvents();
    for (int index : pendingBefore)
        QVERIFY2(fake->renders[index].isCancelled(), qPrintable(QString::number(index)));
    QTRY_VERIFY(moveEndsAsTheClockRuns(!engineBusy));
    QCOMPARE(view->navigator().currentPage().value_or(-1), pageNumber);
    QTRY_VERIFY(settled());

    // The table's pages are those around and in view where the move came to rest.
    const QRectF visible = view->navigator().visibleArea();
    QCOMPARE(pagesMeeting(cacheArea(visible)), previews);
    QVERIFY(std::all_of(screenImages.cbegin(), screenImages.cend(),
                        [&](int page) { return pagesMeeting(visible).contains(page); }));
    QStringList expected;
    for (int page : previews)
        expected << QStringLiteral("page %1 preview").arg(page);
    for (int page : screenImages)
        expected << QStringLiteral("page %1 screen").arg(page);
    expected.sort();
    QCOMPARE(rendersAskedFrom(askedBefore).join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));

    // Each image of what shows is of the part in view at the zoom the move came to rest at.
    const double scale = view->navigator().zoom() * view->devicePixelRatioF();
    for (qsizetype i = askedBefore; i < fake->renders.size(); ++i) {
        const FakeDocumentEngine::Render& render = fake->renders[i];
        if (render.isPreview())
            continue;
        const std::optional<PagePartPlan> plan =
            pagePartPlan(view->navigator().layout().pageRect(render.pageIndex), visible, scale);
        QVERIFY(plan.has_value());
        QCOMPARE(render.pageImageSize, plan->pageImageSize);
        QCOMPARE(render.clip, plan->clip);
    }
    // Every page in view ends with its preview.
    for (int page : pagesMeeting(visible)) {
        const PageImages* images = view->images().find(page - 1);
        QVERIFY2(images && !images->preview.isNull(), qPrintable(QString::number(page)));
    }
}

QTEST_MAIN(TestViewJumpRenders)
#include "tst_view_jump_renders.moc"
