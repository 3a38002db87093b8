#include "document_view/model/image_budget.h"
#include "document_view/model/model_test_support.h"
#include "document_view/model/page_image_policy.h"
#include "document_view/model/page_part_plan.h"
#include "document_view/render_scheduler.h"
#include "support/fake_document_engine.h"

#include <QTest>
#include <memory>

// The scheduler against an engine that answers when the test says so, with time held still.
class TestRenderScheduler : public QObject {
    Q_OBJECT

private slots:
    void init();
    void pageInViewShowsTheScreenFirstThenItsPreview();
    void previewsGoOneAtATimePagesInViewFirst();
    void previewDrawnForAStandInSizeIsDrawnAgain();
    void newPreviewWaitsForTheLastPassThatAskedForIt();
    void idleOnlyOnceEveryImageWantedHasCome();
    void pagesLeavingTheCacheAreaLoseTheirPendingRenders();
    void sharpImageOnlyWhenThePreviewIsTooCoarseAndTheViewSettled_data();
    void sharpImageOnlyWhenThePreviewIsTooCoarseAndTheViewSettled();
    void newerSharpRequestCancelsTheOlder();
    void screenImageUnderWayIsNotAskedForAgain();
    void passesDuringAMoveAskOnlyForWhereItEnds_data();
    void passesDuringAMoveAskOnlyForWhereItEnds();
    void pageThatOnlyMovesKeepsItsSharpImage();
    void failedRenderLetsTheNextGoAndIsNotRepeated();
    void imagesStayWithinTheBudgetFarthestFirst();
    void budgetHoldsWhenTheCacheAreaAloneWouldExceedIt_data();
    void budgetHoldsWhenTheCacheAreaAloneWouldExceedIt();
    void resultsForAnEarlierDocumentAreDropped();
    void firstPagePlanIsTheFirstImageAskedFor_data();
    void firstPagePlanIsTheFirstImageAskedFor();
    void adoptedFirstPageImage_data();
    void adoptedFirstPageImage();
    void heldPassesWaitForTheFirstFrame_data();
    void heldPassesWaitForTheFirstFrame();

private:
    void open(const DocumentLayout& layout);
    void setLayout(const DocumentLayout& layout);
    void finishAll();
    // Answers the pending preview render of page `pageIndex`, or fails it.
    void finishPreviewOf(int pageIndex, bool fail = false);
    QList<int> pendingPages(bool previews) const;
    QSize previewSize(int pageIndex) const;

    std::unique_ptr<FakeDocumentEngine> engine;
    std::unique_ptr<DocumentNavigator> navigator;
    std::unique_ptr<RenderScheduler> scheduler;
    RenderConditions conditions;
    qint64 now = 0;
    int clockReads = 0;  // how often the scheduler looked at its clock
};

void TestRenderScheduler::init()
{
    engine = std::make_unique<FakeDocumentEngine>();
    navigator = std::make_unique<DocumentNavigator>();
    conditions = RenderConditions();
    now = 1000;
    clockReads = 0;
    scheduler = std::make_unique<RenderScheduler>(
        *engine, *navigator, [this] { return conditions; },
        [this] {
            ++clockReads;
            return now;
        });
}

void TestRenderScheduler::open(const DocumentLayout& layout)
{
    navigator->setViewSize(kExampleView);
    navigator->setLayout(layout);
    QVERIFY(navigator->showFirstDisplayIfReady(now));
    scheduler->setDocument(FakeDocumentEngine::document(layout.pageCount()));
}

void TestRenderScheduler::setLayout(const DocumentLayout& layout)
{
    const DocumentLayout before = navigator->layout();
    navigator->setLayout(layout);
    scheduler->layoutChanged(before);
}

void TestRenderScheduler::finishAll()
{
    for (int round = 0; round < 100 && !engine->pendingRenders().isEmpty(); ++round) {
        for (int index : engine->pendingRenders())
            engine->finishRender(index);
        QCoreApplication::processEvents();
    }
}

void TestRenderScheduler::finishPreviewOf(int pageIndex, bool fail)
{
    for (int index : engine->pendingRenders()) {
        const FakeDocumentEngine::Render& render = engine->renders[index];
        if (render.isPreview() && render.pageIndex == pageIndex) {
            fail ? engine->failRender(index) : engine->finishRender(index);
            QCoreApplication::processEvents();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no preview of page %1 pending").arg(pageIndex)));
}

QList<int> TestRenderScheduler::pendingPages(bool previews) const
{
    QList<int> pages;
    for (int index : engine->pendingRenders()) {
        if (engine->renders[index].isPreview() == previews && !engine->renders[index].isCancelled())
            pages.append(engine->renders[index].pageIndex);
    }
    return pages;
}

QSize TestRenderScheduler::previewSize(int pageIndex) const
{
    const PageImages* images = scheduler->images().find(pageIndex);
    return images && !images->preview.isNull() ? images->preview.size() : QSize();
}

void TestRenderScheduler::pageInViewShowsTheScreenFirstThenItsPreview()
{
    // At the opening zoom page 1 is in view and page 2 meets the cache area.
    open(tenPortraitPages());
    scheduler->runPass();
    QCOMPARE(engine->renders.size(), 2);
    const FakeDocumentEngine::Render& screen = engine->renders[0];
    QVERIFY(!screen.isPreview());
    QCOMPARE(screen.pageIndex, 0);
    QCOMPARE(screen.priority, PdfRequestPriority::Visible);
    // The visible part at zoom × pixel ratio: the view's 1000 × 800 pixels of page 1.
    QVERIFY(qAbs(screen.clip.width() - 974) <= 1);
    QVERIFY(qAbs(screen.clip.height() - 800) <= 14);
    const FakeDocumentEngine::Render& preview = engine->renders[1];
    QVERIFY(preview.isPreview());
    QCOMPARE(preview.pageIndex, 0);
    QCOMPARE(preview.pageImageSize, QSize(1653, 2339));
    QCOMPARE(preview.priority, PdfRequestPriority::Visible);

    engine->finishRender(0);
    QCoreApplication::processEvents();
    QVERIFY(!scheduler->images().find(0)->partial.isNull());
    finishPreviewOf(0);
    QCOMPARE(previewSize(0), QSize(1653, 2339));
    scheduler->runPass();
    // With the preview there and fine for this zoom, the screen image goes.
    QVERIFY(scheduler->images().find(0)->partial.isNull());
    QCOMPARE(pendingPages(true), QList<int>{1});
    QCOMPARE(engine->renders.last().priority, PdfRequestPriority::Nearby);
    finishAll();
    QCOMPARE(engine->renders.size(), 3);  // nothing beyond the cache area
}

void TestRenderScheduler::previewsGoOneAtATimePagesInViewFirst()
{
    open(tenPortraitPages());
    scheduler->runPass();
    QCOMPARE(pendingPages(true), QList<int>{0});
    scheduler->runPass();
    QCOMPARE(pendingPages(true), QList<int>{0});  // asked again, still one at a time
    // While page 1's preview is drawn the view moves on: page 4 (around the view) was asked for
    // before page 5 (in view), yet page 5 goes first.
    navigator->showPage(5, 0, now);
    scheduler->runPass();
    finishPreviewOf(0);
    QCOMPARE(pendingPages(true), QList<int>{4});
    QCOMPARE(engine->renders.last().priority, PdfRequestPriority::Visible);
    finishPreviewOf(4);
    QCOMPARE(pendingPages(true), QList<int>{3});
    QCOMPARE(engine->renders.last().priority, PdfRequestPriority::Nearby);
}

// A preview drawn while its page still had the first page's size is drawn again for its own.
void TestRenderScheduler::previewDrawnForAStandInSizeIsDrawnAgain()
{
    const DocumentLayout guessed({{kPortraitA4, true}, {kPortraitA4, false}});
    const DocumentLayout known({{kPortraitA4, true}, {kLandscapeA4, true}});
    open(guessed);
    scheduler->runPass();
    finishPreviewOf(0);
    QCOMPARE(pendingPages(true), QList<int>{1});  // page 2 at the stand-in size is under way
    setLayout(known);
    finishPreviewOf(1);
    QCOMPARE(previewSize(1), QSize(1653, 2339));

    scheduler->runPass();
    QVERIFY(pendingPages(true).isEmpty());  // the wait starts
    now += RenderScheduler::kPreviewWaitMs;
    scheduler->runWaitPass();
    QCOMPARE(pendingPages(true), QList<int>{1});
    QCOMPARE(engine->renders.last().pageImageSize, QSize(2339, 1653));
    finishAll();
    QCOMPARE(previewSize(1), QSize(2339, 1653));
}

void TestRenderScheduler::newPreviewWaitsForTheLastPassThatAskedForIt()
{
    const DocumentLayout guessed({{kPortraitA4, true}, {kPortraitA4, false}});
    open(guessed);
    scheduler->runPass();
    finishAll();
    setLayout(DocumentLayout({{kPortraitA4, true}, {kLandscapeA4, true}}));
    scheduler->runPass();  // asks: due in 20 ms
    now += 15;
    scheduler->runPass();  // asks again: due 20 ms from now
    now += 10;
    scheduler->runWaitPass();
    QVERIFY(pendingPages(true).isEmpty());
    now += 10;
    scheduler->runWaitPass();
    QCOMPARE(pendingPages(true), QList<int>{1});
}

// Idle means nothing asked of the engine and no pass or preview wait to come.
void TestRenderScheduler::idleOnlyOnceEveryImageWantedHasCome()
{
    open(tenPortraitPages());
    scheduler->runPass();
    QVERIFY(!scheduler->isIdle());  // renders under way
    finishAll();
    QCoreApplication::processEvents();
    QVERIFY(scheduler->isIdle());

    navigator->showPage(8, 0, now);
    scheduler->schedulePass();
    QVERIFY(!scheduler->isIdle());  // a pass to come
    QCoreApplication::processEvents();
    QVERIFY(!scheduler->isIdle());  // the new pages' renders
    finishAll();
    QCoreApplication::processEvents();
    QVERIFY(scheduler->isIdle());

    // A page whose preview no longer fits waits for its new one.
    QList<PageSizeEntry> sizes(10, PageSizeEntry{kPortraitA4, true});
    sizes[7] = PageSizeEntry{kLandscapeA4, true};
    setLayout(DocumentLayout(sizes));
    QCoreApplication::processEvents();
    QVERIFY(!scheduler->isIdle());
}

void TestRenderScheduler::pagesLeavingTheCacheAreaLoseTheirPendingRenders()
{
    open(tenPortraitPages());
    scheduler->runPass();
    const PdfCancelFlag screen = engine->renders[0].cancel;
    const PdfCancelFlag preview = engine->renders[1].cancel;
    navigator->showPage(8, 0, now);
    scheduler->runPass();
    QVERIFY(screen->load());
    QVERIFY(preview->load());
    QVERIFY(!scheduler->images().find(0) || !scheduler->images().find(0)->previewRequest);
    // Page 1's preview is still with the engine; once it is answered, the page now in view follows.
    finishPreviewOf(0);
    QCOMPARE(previewSize(0), QSize());
    QCOMPARE(pendingPages(true), QList<int>{7});
    finishAll();
    for (int page : {6, 7, 8})
        QVERIFY2(!previewSize(page).isEmpty(), qPrintable(QString::number(page)));
}

void TestRenderScheduler::sharpImageOnlyWhenThePreviewIsTooCoarseAndTheViewSettled_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("sharp");
    QTest::newRow("below the preview's scale") << 2.0 << 1.0 << true << false;
    QTest::newRow("exactly the preview's scale") << kPreviewPixelsPerPoint << 1.0 << true << false;
    QTest::newRow("above it") << 3.0 << 1.0 << true << true;
    QTest::newRow("above it through the pixel ratio") << 1.5 << 2.0 << true << true;
    QTest::newRow("above it while moving") << 3.0 << 1.0 << false << false;
}

void TestRenderScheduler::sharpImageOnlyWhenThePreviewIsTooCoarseAndTheViewSettled()
{
    QFETCH(double, zoom);
    QFETCH(double, devicePixelRatio);
    QFETCH(bool, settled);
    QFETCH(bool, sharp);
    open(tenPortraitPages());
    scheduler->runPass();
    finishAll();
    navigator->applyZoom(QPointF(0, 0), zoom, 0, now);
    conditions = {devicePixelRatio, settled};
    scheduler->runPass();
    const QList<int> partials = pendingPages(false);
    QCOMPARE(!partials.isEmpty(), sharp);
    if (!sharp)
        return;
    QCOMPARE(partials.first(), 0);
    // Only the visible part, at zoom × pixel ratio: the view's pixels.
    const FakeDocumentEngine::Render& partial = engine->renders[engine->pendingRenders().first()];
    const double scale = zoom * devicePixelRatio;
    QCOMPARE(partial.pageImageSize, QSize(qRound(595 * scale), qRound(842 * scale)));
    const QRectF visiblePart = navigator->layout().pageRect(0).intersected(navigator->visibleArea());
    QVERIFY(qAbs(partial.clip.width() - visiblePart.width() * scale) <= 2);
    QVERIFY(qAbs(partial.clip.height() - visiblePart.height() * scale) <= 2);
    QVERIFY(partial.clip.height() < partial.pageImageSize.height());
    finishAll();
    const PageImages* images = scheduler->images().find(0);
    QCOMPARE(images->partialScale, scale);
    QVERIFY(
        images->partialRect.translated(navigator->layout().pageRect(0).topLeft()).intersects(navigator->visibleArea()));
}

void TestRenderScheduler::newerSharpRequestCancelsTheOlder()
{
    open(tenPortraitPages());
    scheduler->runPass();
    finishAll();
    navigator->applyZoom(QPointF(0, 0), 4.0, 0, now);
    scheduler->runPass();
    QCOMPARE(pendingPages(false), QList<int>{0});
    const PdfCancelFlag older = engine->renders.last().cancel;
    navigator->scrollBy(QPointF(0, 100));
    scheduler->runPass();
    QVERIFY(older->load());
    QCOMPARE(pendingPages(false), QList<int>{0});
    finishAll();
    const QRectF page = navigator->layout().pageRect(0);
    QVERIFY(scheduler->images()
                .find(0)
                ->partialRect.translated(page.topLeft())
                .contains(navigator->visibleArea().intersected(page)));
}

// Page 2's preview waits behind page 1's, so page 2 shows its screen image meanwhile; a pass
// while that image is being drawn takes it as the one wanted rather than drawing it again.
void TestRenderScheduler::screenImageUnderWayIsNotAskedForAgain()
{
    open(tenPortraitPages());
    navigator->scrollBy(QPointF(0, 500));  // the foot of page 1 and the top of page 2 show
    scheduler->runPass();
    QCOMPARE(pendingPages(false), (QList<int>{0, 1}));
    QCOMPARE(pendingPages(true), QList<int>{0});
    const qsizetype asked = engine->renders.size();
    scheduler->runPass();
    QCOMPARE(engine->renders.size(), asked);
    QCOMPARE(pendingPages(false), (QList<int>{0, 1}));
    finishAll();
    QVERIFY(!scheduler->images().find(1)->preview.isNull());
    for (const FakeDocumentEngine::Render& render : engine->renders)
        QVERIFY(!render.isCancelled());
}

void TestRenderScheduler::passesDuringAMoveAskOnlyForWhereItEnds_data()
{
    QTest::addColumn<int>("pageNumber");     // a page move to it; 0: a zoom step in
    QTest::addColumn<bool>("pageOneStays");  // page 1 is around where the move ends
    QTest::newRow("page move far down") << 8 << false;
    QTest::newRow("zoom step in") << 0 << true;
}

// While a move runs, a pass asks only for previews of the pages that will show where it ends,
// once they are in the cache area, and as urgently as pages in view; the pages it leaves behind
// give up their renders as it starts.
void TestRenderScheduler::passesDuringAMoveAskOnlyForWhereItEnds()
{
    QFETCH(int, pageNumber);
    QFETCH(bool, pageOneStays);
    constexpr int kMoveMs = 100;
    open(tenPortraitPages());
    scheduler->runPass();  // page 1's screen image and preview are under way
    const QList<PdfCancelFlag> pageOne{engine->renders[0].cancel, engine->renders[1].cancel};
    const qsizetype askedBefore = engine->renders.size();
    const qint64 start = now;
    if (pageNumber)
        navigator->showPage(pageNumber, kMoveMs, now);
    else
        navigator->stepZoomIn(kMoveMs, now);
    const QRectF endView = navigator->restingVisibleArea();
    conditions.settled = false;
    scheduler->runPass();
    QCOMPARE(!pageOne[0]->load() && !pageOne[1]->load(), pageOneStays);
    const int endPage = pageNumber ? pageNumber - 1 : 0;
    std::optional<bool> inViewWhenAsked;
    for (now = start + 1; now < start + kMoveMs; ++now) {  // frames closer than the display's
        navigator->advance(now);
        const qsizetype asked = engine->renders.size();
        scheduler->runPass();
        for (qsizetype i = asked; i < engine->renders.size() && !inViewWhenAsked; ++i) {
            if (engine->renders[i].pageIndex == endPage)
                inViewWhenAsked = navigator->layout().pageRect(endPage).intersects(navigator->visibleArea());
        }
        finishAll();
    }
    // The page a long move ends on is asked for as it meets the cache area, before it comes
    // into view; page 1, under way as the zoom started, is not asked for again.
    QCOMPARE(inViewWhenAsked, pageNumber ? std::optional<bool>(false) : std::nullopt);
    QVERIFY(navigator->isMoveRunning());
    for (qsizetype i = askedBefore; i < engine->renders.size(); ++i) {
        const FakeDocumentEngine::Render& render = engine->renders[i];
        QVERIFY(render.isPreview());
        QVERIFY2(navigator->layout().pageRect(render.pageIndex).intersects(endView),
                 qPrintable(QStringLiteral("page %1").arg(render.pageIndex + 1)));
        QCOMPARE(render.priority, PdfRequestPriority::Visible);
    }
    // A zoom about page 1 keeps page 1 drawn; it had its preview during the move.
    QCOMPARE(!previewSize(0).isEmpty(), pageOneStays);

    navigator->advance(start + kMoveMs);
    conditions.settled = true;
    scheduler->runPass();
    finishAll();
    const QRectF visible = navigator->visibleArea();
    for (qsizetype i = askedBefore; i < engine->renders.size(); ++i)
        QVERIFY(navigator->layout().pageRect(engine->renders[i].pageIndex).intersects(cacheArea(visible)));
    const int current = navigator->currentPage().value() - 1;
    QVERIFY(!previewSize(current).isEmpty());
}

// Page 2 turns out wider, so page 1 moves to the middle of a wider column: its sharp image moves with it.
void TestRenderScheduler::pageThatOnlyMovesKeepsItsSharpImage()
{
    open(DocumentLayout({{kPortraitA4, true}, {kPortraitA4, false}}));
    navigator->applyZoom(QPointF(0, 0), 3.0, 0, now);
    scheduler->runPass();
    finishAll();
    const QRectF sharp = scheduler->images().find(0)->partialRect;
    QVERIFY(!sharp.isEmpty());
    const qsizetype rendersBefore = engine->renders.size();

    setLayout(DocumentLayout({{kPortraitA4, true}, {QSizeF(1190, 1684), true}}));
    QVERIFY(navigator->layout().pageRect(0).left() > 300);  // page 1 moved
    scheduler->runPass();
    QCOMPARE(pendingPages(false), QList<int>());
    QCOMPARE(scheduler->images().find(0)->partialRect, sharp);
    QVERIFY(!scheduler->images().find(0)->partial.isNull());
    for (qsizetype i = rendersBefore; i < engine->renders.size(); ++i)
        QVERIFY(engine->renders[i].pageIndex != 0);  // page 1 is not drawn again
}

void TestRenderScheduler::failedRenderLetsTheNextGoAndIsNotRepeated()
{
    open(tenPortraitPages());
    scheduler->runPass();
    finishPreviewOf(0, true);
    QCOMPARE(pendingPages(true), QList<int>{1});
    finishAll();
    scheduler->runPass();
    QVERIFY(pendingPages(true).isEmpty());  // page 1 is not drawn again and again
    QCOMPARE(previewSize(0), QSize());
    QCOMPARE(previewSize(1), QSize(1653, 2339));
}

void TestRenderScheduler::imagesStayWithinTheBudgetFarthestFirst()
{
    // Previews of pages over 2000 points have their larger side at 2000 pixels: 16 MB each.
    open(uniformLayout(20, QSizeF(2400, 2400)));
    for (int page = 1; page <= 20; ++page) {
        navigator->showPage(page, 0, now);
        scheduler->runPass();
        finishAll();
        QVERIFY(scheduler->images().totalBytes() <= kPageImageByteLimit);
    }
    QVERIFY(scheduler->peakBytes() <= kPageImageByteLimit);
    QVERIFY(scheduler->peakBytes() > 4 * 16'000'000);
    QVERIFY(!previewSize(19).isEmpty());  // the current page keeps its preview
    QCOMPARE(previewSize(0), QSize());    // the farthest went first
}

void TestRenderScheduler::budgetHoldsWhenTheCacheAreaAloneWouldExceedIt_data()
{
    QTest::addColumn<DocumentLayout>("layout");
    QTest::addColumn<int>("pageNumber");  // shown once the document is open

    // Page 1 is 14 400 points wide, so the document opens at a few percent and the end of it
    // shows a dozen letter pages at once: about forty meet the cache area, 15 MB of preview each.
    QList<PageSizeEntry> wideFirst{{QSizeF(14400, 14400), true}};
    for (int i = 0; i < 60; ++i)
        wideFirst.append({QSizeF(612, 792), true});
    QTest::newRow("many small pages") << DocumentLayout(wideFirst) << 61;
    // A preview of one such page takes 54 MB; at the cover zoom two of them are in view.
    QTest::newRow("pages whose preview alone is 54 MB") << uniformLayout(5, QSizeF(1533, 1152)) << 2;
}

void TestRenderScheduler::budgetHoldsWhenTheCacheAreaAloneWouldExceedIt()
{
    QFETCH(DocumentLayout, layout);
    QFETCH(int, pageNumber);
    open(layout);
    navigator->showPage(pageNumber, 0, now);
    for (int round = 0; round < 200; ++round) {
        scheduler->runPass();
        if (engine->pendingRenders().isEmpty())
            break;
        for (int index : engine->pendingRenders()) {
            engine->finishRender(index);
            QCoreApplication::processEvents();
            QVERIFY(scheduler->images().totalBytes() <= kPageImageByteLimit);
        }
    }
    QVERIFY(engine->pendingRenders().isEmpty());
    QVERIFY(scheduler->peakBytes() <= kPageImageByteLimit);

    // Every page in view shows an image, at least of what shows at the screen's resolution.
    const QRectF visible = navigator->visibleArea();
    const DocumentLayout::PageSpan span = navigator->layout().pagesAlongside(visible);
    int pagesInView = 0;
    for (int i = span.first; i < span.end; ++i) {
        const QRectF pageRect = navigator->layout().pageRect(i);
        if (!pageRect.intersects(visible))
            continue;
        ++pagesInView;
        const PageImages* images = scheduler->images().find(i);
        QVERIFY2(images, qPrintable(QStringLiteral("page %1 holds nothing").arg(i + 1)));
        const QRectF shown = pageRect.intersected(visible).translated(-pageRect.topLeft());
        const bool previewShows = !images->preview.isNull();
        const double pixel = images->partialScale > 0 ? 1 / images->partialScale : 0;  // in units
        const bool partShows = !images->partial.isNull()
                               && images->partialRect.adjusted(-pixel, -pixel, pixel, pixel).contains(shown)
                               && images->partialScale >= navigator->zoom() - 1e-9;
        QVERIFY2(previewShows || partShows, qPrintable(QStringLiteral("page %1 is blank").arg(i + 1)));
    }
    QVERIFY(pagesInView >= 2);
    // Where a preview fits, the current page has it.
    QVERIFY(!previewSize(navigator->currentPage().value() - 1).isEmpty());
}

void TestRenderScheduler::resultsForAnEarlierDocumentAreDropped()
{
    open(tenPortraitPages());
    scheduler->runPass();
    scheduler->setDocument(FakeDocumentEngine::document(10));
    scheduler->runPass();
    QCOMPARE(engine->renders.size(), 4);  // the new document's images do not wait for the old ones
    engine->finishRender(0);
    engine->finishRender(1);
    QCoreApplication::processEvents();
    QCOMPARE(previewSize(0), QSize());
    QVERIFY(!scheduler->images().find(0) || scheduler->images().find(0)->partial.isNull());
    finishAll();
    QCOMPARE(previewSize(0), QSize(1653, 2339));
}

void TestRenderScheduler::firstPagePlanIsTheFirstImageAskedFor_data()
{
    QTest::addColumn<QSizeF>("firstPage");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<double>("pixelRatio");
    QTest::newRow("A4, one page") << QSizeF(595, 842) << 1 << QSizeF(980, 747) << 1.0;
    QTest::newRow("A4 of 5000, dense display") << QSizeF(595, 842) << 5000 << QSizeF(980, 747) << 2.0;
    QTest::newRow("landscape in a narrow view") << QSizeF(842, 595) << 3 << QSizeF(500, 700) << 1.0;
    QTest::newRow("long strip in a wide, low view") << QSizeF(300, 2000) << 2 << QSizeF(1200, 300) << 1.5;
    QTest::newRow("large page, fractional ratio") << QSizeF(1247, 1984) << 4 << QSizeF(1180, 747) << 1.25;
}

// The image drawn before the view exists is exactly the one the view asks for first when it
// has the same size: the same page part, pixel for pixel.
void TestRenderScheduler::firstPagePlanIsTheFirstImageAskedFor()
{
    QFETCH(QSizeF, firstPage);
    QFETCH(int, pageCount);
    QFETCH(QSizeF, viewSize);
    QFETCH(double, pixelRatio);
    QList<PageSizeEntry> pages(pageCount, PageSizeEntry{firstPage, false});
    pages[0].known = true;
    navigator->setViewSize(viewSize);
    navigator->setLayout(DocumentLayout(pages));
    QVERIFY(navigator->showFirstDisplayIfReady(now));
    conditions.devicePixelRatio = pixelRatio;
    scheduler->setDocument(FakeDocumentEngine::document(pageCount, firstPage));
    scheduler->runPass();

    const std::optional<PagePartPlan> plan = firstPagePartPlan(firstPage, pageCount, viewSize, pixelRatio);
    QVERIFY(plan.has_value());
    QVERIFY(!engine->renders.isEmpty());
    const FakeDocumentEngine::Render& first = engine->renders.first();
    QVERIFY(!first.isPreview());
    QCOMPARE(first.pageIndex, 0);
    QCOMPARE(first.pageImageSize, plan->pageImageSize);
    QCOMPARE(first.clip, plan->clip);
}

void TestRenderScheduler::adoptedFirstPageImage_data()
{
    QTest::addColumn<double>("scaleFactor");  // of the adopted image against the view's own
    QTest::newRow("planned for this view") << 1.0;
    QTest::newRow("planned for another view") << 1.1;
}

// An adopted image of page 1 shows at once. One planned for this view is not asked for
// again; one planned for another size stands in until the view's own arrives. Either goes
// once the preview suffices.
void TestRenderScheduler::adoptedFirstPageImage()
{
    QFETCH(double, scaleFactor);
    const DocumentLayout layout = tenPortraitPages();
    open(layout);
    const std::optional<PagePartPlan> plan =
        pagePartPlan(layout.pageRect(0), navigator->visibleArea(), navigator->zoom() * scaleFactor);
    QVERIFY(plan.has_value());
    QImage standIn(plan->clip.size(), QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::black);
    scheduler->adoptFirstPageImage({{plan->pageImageSize, plan->clip, plan->scale}, standIn});
    QCOMPARE(scheduler->images().find(0)->partial, standIn);
    QCOMPARE(scheduler->images().find(0)->partialRect, plan->shownRect);

    scheduler->runPass();
    const bool planned = scaleFactor == 1.0;
    QCOMPARE(pendingPages(false).contains(0), !planned);
    QCOMPARE(pendingPages(true).value(0, -1), 0);  // its preview still comes first
    QCOMPARE(scheduler->images().find(0)->partial, standIn);

    finishAll();
    scheduler->runPass();
    QVERIFY(scheduler->images().find(0)->partial.isNull());
    QVERIFY(!scheduler->images().find(0)->preview.isNull());
}

void TestRenderScheduler::heldPassesWaitForTheFirstFrame_data()
{
    QTest::addColumn<bool>("passAsked");
    QTest::addColumn<bool>("releasedByTheView");
    QTest::addColumn<bool>("rendersAfter");
    QTest::newRow("released once the frame is painted") << true << true << true;
    QTest::newRow("released by the time limit") << true << false << true;
    QTest::newRow("nothing asked meanwhile") << false << true << false;
}

// While the view draws its first frame with an adopted image, passes wait, and one asked for
// before or meanwhile runs when they are let go: by the view, or at the latest after kPassHoldMs.
void TestRenderScheduler::heldPassesWaitForTheFirstFrame()
{
    QFETCH(bool, passAsked);
    QFETCH(bool, releasedByTheView);
    QFETCH(bool, rendersAfter);
    open(tenPortraitPages());
    if (passAsked)
        scheduler->schedulePass();  // already due when the hold comes
    scheduler->holdPasses();
    if (passAsked)
        scheduler->schedulePass();
    // However long the machine takes meanwhile, the hold lasts until its time has passed on the
    // scheduler's clock: the hold's timer comes back to look at the clock, and holds on.
    now += RenderScheduler::kPassHoldMs - 1;
    const int readsBefore = clockReads;
    QTRY_VERIFY(clockReads > readsBefore);
    QCoreApplication::processEvents();
    QVERIFY(engine->renders.isEmpty());
    QVERIFY(scheduler->arePassesHeld());
    if (releasedByTheView)
        scheduler->releasePasses();
    else
        now += 1;
    QTRY_VERIFY(!scheduler->arePassesHeld());
    QCoreApplication::processEvents();
    if (rendersAfter) {
        QTRY_VERIFY(!engine->renders.isEmpty());
        QCOMPARE(pendingPages(false), QList<int>{0});
    } else {
        QVERIFY(engine->renders.isEmpty());
    }
}

QTEST_MAIN(TestRenderScheduler)
#include "tst_render_scheduler.moc"
