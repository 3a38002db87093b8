#include "document_view/failure_display.h"
#include "document_view/model/image_budget.h"
#include "document_view/model/page_image_policy.h"
#include "document_view/open_failure_text.h"
#include "document_view/pdf_document_view.h"
#include "engine/api/pdf_open_failure.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWheelEvent>
#include <memory>

namespace {
struct ReadyReport {
    qint64 pageCount;
    double zoom;
};
}  // namespace

class TestPdfDocumentView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAtTheCoverZoomAndReportsReady();
    void landscapePageOpensWholeAndCentred();
    void notReadyWhileLoadingOrAfterAFailure();
    void failureDisplayCanBeReplaced();
    void failureDisplayLinkOpensThroughTheViewsOpener();
    void emptyDocumentLaysOutAsSixteenByEight();
    void pagesArePaintedWhiteThenWithTheirContent();
    void pagesArePaintedWhiteUntilTheirPreviewArrives();
    void thePermissionWordIsReadOnceThePagesHaveAnImage();
    void previewsMatchTheirPagesAfterASlowFirstPage_data();
    void previewsMatchTheirPagesAfterASlowFirstPage();
    void newPreviewWaitsForTheLastPassThatAskedForIt();
    void pageChangeBeforeTheReadyReportIsReported();
    void scrollingReportsTheCurrentPage();
    void handleMovesRunAndReportWhenTheyEnd();
    void aPageAskedForIsCorrectedWhenAnotherMoveEndsElsewhere();
    void samePathKeepsTheViewNewGenerationReloads();
    void anotherFileReplacesTheDocument();
    void pageSizesArriveAndTheViewAdapts();
    void imagesStayWithinTheBudgetOnALongDocument();
    void resizingAtTheMinimumZoomKeepsTheMinimum();

private:
    // A view of `size` on `engine`, the real one unless given.
    void createView(QSize size = QSize(1000, 800), DocumentEngine* engine = nullptr);
    void open(const QString& path, quint64 generation = 1);
    // A view on an engine that answers when the test says so, showing a document of two pages
    // whose first is portrait A4 and whose second has a size not read yet; the view's clock
    // stands at `now` until the test steps it.
    void showTwoPagesOnTheFake();
    // Whether the fake engine has been asked for page `pageIndex`'s preview and not answered it.
    std::optional<int> pendingPreview(int pageIndex) const;

    std::unique_ptr<PdfFixtures> fixtures;
    QString tenPages;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    std::unique_ptr<FakeDocumentEngine> fake;
    std::unique_ptr<PdfDocumentView> view;
    DocumentViewTarget* viewTarget = nullptr;  // what the handle holds for the view
    qint64 now = 0;                            // the view's clock in the tests that step it
    QList<ReadyReport> ready;
    QList<qint64> pageReports;
};

void TestPdfDocumentView::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    QVERIFY(fixtures->isValid());
    tenPages = fixtures->uniform("ten.pdf", 10);
    QVERIFY(!tenPages.isEmpty());
}

void TestPdfDocumentView::init()
{
    ready.clear();
    pageReports.clear();
    createView();
}

void TestPdfDocumentView::cleanup()
{
    view.reset();
    fake.reset();
    QVERIFY(!handle.viewReady());
}

void TestPdfDocumentView::createView(QSize size, DocumentEngine* engine)
{
    view.reset();
    view = std::make_unique<PdfDocumentView>(engine ? *engine : testEngine(), platform.clipboard, platform.urlOpener);
    viewTarget = wireHandle(handle, *view);
    view->resize(size);
    view->setReportCallbacks(
        [this](qint64 count, double zoom) {
            ready.append({count, zoom});
        },
        [this](qint64 page) { pageReports.append(page); });
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void TestPdfDocumentView::open(const QString& path, quint64 generation)
{
    view->setDocument(path, generation);
}

void TestPdfDocumentView::opensAtTheCoverZoomAndReportsReady()
{
    open(tenPages);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().pageCount, 10);
    QVERIFY(qAbs(ready.first().zoom - 1.6367) < 1e-3);
    QVERIFY(handle.viewReady());
    QCOMPARE(handle.attachedView(), viewTarget);
    // Page 1 at the top: the document's top edge is at the top of the view.
    QCOMPARE(view->navigator().visibleArea().top(), 0.0);
    QCOMPARE(view->navigator().currentPage().value_or(-1), 1);
    QVERIFY(pageReports.isEmpty());  // the ready report stands for page 1
}

void TestPdfDocumentView::landscapePageOpensWholeAndCentred()
{
    const QString landscape = fixtures->sized("landscape.pdf", {QSizeF(842, 595)});
    open(landscape);
    QTRY_COMPARE(ready.size(), 1);
    QVERIFY(qAbs(ready.first().zoom - 1.1655) < 1e-3);
    const QRectF visible = view->navigator().visibleArea();
    const QSizeF document = view->navigator().layout().documentSize();
    // The whole page is visible and the document stands centred.
    QVERIFY(visible.contains(QRectF(QPointF(0, 0), document)));
    QVERIFY(qAbs(visible.center().y() - document.height() / 2) < 0.5);
}

// The failure of a file the helper refuses takes the place of the pages. Which failure each
// kind of file gets is checked at the engine (tst_pdf_engine_opening), the words for each
// failure in tst_pdf_failure_text; a file refused before it reaches the helper (a missing
// one) comes to the view the same way, as failureDisplayCanBeReplaced shows.
void TestPdfDocumentView::notReadyWhileLoadingOrAfterAFailure()
{
    const QString path = fixtures->textFile("notes.pdf");
    QVERIFY(!path.isEmpty());
    const QString failure = openFailureText(pdfOpenFailure(PdfiumError::Format));

    open(tenPages);
    QTRY_COMPARE(ready.size(), 1);
    open(path, 2);
    QVERIFY(!handle.viewReady());  // loading: detached at once
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Failed);
    QVERIFY(!handle.viewReady());
    QCOMPARE(view->failureText(), failure);
    auto* display = qobject_cast<FailureDisplay*>(view->failureWidget());
    QVERIFY(display && display->isVisible());
    QVERIFY(display->plainText().contains(failure));
    QCOMPARE(display->geometry(), view->rect());
    // The panel is blue.
    const QImage image = view->grab().toImage();
    QCOMPARE(image.pixel(3, 3), QRgb(0xFF2196F3));
    QCOMPARE(ready.size(), 1);  // only the first document reported ready
}

void TestPdfDocumentView::failureDisplayCanBeReplaced()
{
    QString seen;
    view->setFailureDisplayBuilder([&seen](const QString& text, QWidget* parent) {
        seen = text;
        auto* widget = new QWidget(parent);
        widget->setObjectName("custom");
        return widget;
    });
    open(fixtures->missing("nothing.pdf"));
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Failed);
    QCOMPARE(seen, openFailureText(pdfOpenFailure(PdfiumError::File)));
    QCOMPARE(view->failureWidget()->objectName(), QString("custom"));
}

// A click on the hint's link, as a user gives it, goes to the opener the view was handed.
void TestPdfDocumentView::failureDisplayLinkOpensThroughTheViewsOpener()
{
    open(fixtures->missing("nothing.pdf"));
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Failed);
    auto* text = view->failureWidget()->findChild<QTextBrowser*>();
    QVERIFY(text);
    std::optional<int> linkMiddle;
    for (QTextBlock block = text->document()->begin(); block.isValid() && !linkMiddle; block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd() && !linkMiddle; ++fragment)
            if (fragment.fragment().charFormat().anchorHref() == FailureDisplay::documentationAddress())
                linkMiddle = fragment.fragment().position() + fragment.fragment().length() / 2;
    QVERIFY(linkMiddle);
    QTextCursor cursor(text->document());
    cursor.setPosition(*linkMiddle);
    const QPoint onLink = text->cursorRect(cursor).center();

    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    QTRY_COMPARE(platform.urlOpener.opened, QList<QUrl>{QUrl(FailureDisplay::documentationAddress())});
}

void TestPdfDocumentView::emptyDocumentLaysOutAsSixteenByEight()
{
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is not installed");
    const QString empty = fixtures->path("empty.pdf");
    QCOMPARE(QProcess::execute("qpdf", {"--empty", empty}), 0);
    open(empty);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().pageCount, 0);
    QCOMPARE(ready.first().zoom, 1.0);
    QCOMPARE(view->navigator().layout().documentSize(), QSizeF(16, 8));
    QVERIFY(handle.viewReady());
}

void TestPdfDocumentView::pagesArePaintedWhiteThenWithTheirContent()
{
    open(tenPages);
    QTRY_VERIFY(handle.viewReady());
    const ViewTransform& transform = view->navigator().transform();
    const QRectF page = transform.toScreen(view->navigator().layout().pageRect(0));
    // Wait for page 1's preview, then find its text line drawn in dark pixels.
    QTRY_VERIFY(view->images().find(0) && !view->images().find(0)->preview.isNull());
    const QImage image = view->grab().toImage();
    const QRectF line =
        transform.toScreen(PdfFixtures::lineArea(0, 595).translated(view->navigator().layout().pageRect(0).topLeft()));
    int dark = 0;
    for (int x = int(line.left()); x < int(line.right()); x += 2)
        for (int y = int(line.top()); y < int(line.bottom()); y += 2)
            dark += qGray(image.pixel(x, y)) < 100;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    QCOMPARE(image.pixel(int(page.left()) + 5, qMin(int(page.bottom()), image.height()) - 5), qRgb(255, 255, 255));
    // Beside the page column, outside the shadow, the view's grey background shows.
    QVERIFY(page.left() >= 12);
    QCOMPARE(image.pixel(2, 300), QRgb(PdfDocumentView::kBackground));
}

void TestPdfDocumentView::showTwoPagesOnTheFake()
{
    fake = std::make_unique<FakeDocumentEngine>();
    createView(QSize(1000, 800), fake.get());
    now = 0;
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    open(tenPages);  // a real file, for the view's watch; the fake answers for it
    QCOMPARE(fake->opens.size(), 1);
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(2));
    fake->opens[0]->finish();
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().pageCount, 2);
}

std::optional<int> TestPdfDocumentView::pendingPreview(int pageIndex) const
{
    for (int index : fake->pendingRenders()) {
        const FakeDocumentEngine::Render& render = fake->renders[index];
        if (render.isPreview() && render.pageIndex == pageIndex && !render.isCancelled())
            return index;
    }
    return std::nullopt;
}

void TestPdfDocumentView::pagesArePaintedWhiteUntilTheirPreviewArrives()
{
    showTwoPagesOnTheFake();
    // Page 1's images are asked for and none has come.
    QTRY_VERIFY(pendingPreview(0));
    QVERIFY(!view->images().find(0)
            || (view->images().find(0)->preview.isNull() && view->images().find(0)->partial.isNull()));
    const QRectF page = view->navigator().transform().toScreen(view->navigator().layout().pageRect(0));
    const QList<QPoint> inside{page.center().toPoint(), QPointF(page.left() + 20, 20).toPoint(),
                               QPointF(page.right() - 20, 700).toPoint()};
    const QImage blank = view->grab().toImage();
    for (const QPoint& point : inside)
        QCOMPARE(blank.pixel(point), qRgb(255, 255, 255));
    QCOMPARE(blank.pixel(2, 300), QRgb(PdfDocumentView::kBackground));
    // Its shadow is there already: darker than the background just right of the page.
    QVERIFY(page.right() + 3 < blank.width());
    QVERIFY(qGray(blank.pixel(int(page.right()) + 3, 300)) < qGray(PdfDocumentView::kBackground));

    // Once they arrive, they take the white's place.
    for (int index : fake->pendingRenders())
        fake->finishRender(index, Qt::red);
    QTRY_COMPARE(view->grab().toImage().pixel(inside.first()), qRgb(255, 0, 0));
    const QImage drawn = view->grab().toImage();
    for (const QPoint& point : inside)
        QCOMPARE(drawn.pixel(point), qRgb(255, 0, 0));
}

// Reading the permission word parses the file's structure, which would hold up the images of
// the pages in view: it is read once the first of them has arrived, once.
void TestPdfDocumentView::thePermissionWordIsReadOnceThePagesHaveAnImage()
{
    showTwoPagesOnTheFake();
    QTRY_VERIFY(pendingPreview(0));
    QVERIFY(fake->permissionReads.isEmpty());
    fake->finishRender(*pendingPreview(0));
    QTRY_COMPARE(fake->permissionReads.size(), 1);
    const auto drawAll = [this] {  // true once none was left to draw
        const QList<int> pending = fake->pendingRenders();
        for (int index : pending)
            fake->finishRender(index);
        return pending.isEmpty() && PdfDocumentViewTestSeam::scheduler(*view).isIdle();
    };
    QTRY_VERIFY(drawAll());
    QVERIFY(view->images().find(1) && !view->images().find(1)->preview.isNull());
    QCOMPARE(fake->permissionReads.size(), 1);
}

void TestPdfDocumentView::previewsMatchTheirPagesAfterASlowFirstPage_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::newRow("portrait, then landscape pages")
        << QList<QSizeF>{QSizeF(595, 842), QSizeF(842, 595), QSizeF(842, 595)};
    QTest::newRow("small square, then portrait pages")
        << QList<QSizeF>{QSizeF(300, 300), QSizeF(595, 842), QSizeF(595, 842)};
}

// While page 1's preview is being drawn, the sizes of the other pages arrive: previews drawn for a
// page's stand-in size are drawn again for its real one.
void TestPdfDocumentView::previewsMatchTheirPagesAfterASlowFirstPage()
{
    QFETCH(QList<QSizeF>, sizes);
    open(fixtures->heavyFirstPage("slow-sizes.pdf", sizes));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(view->arePageSizesSettled(), 30000);
    const DocumentNavigator& navigator = view->navigator();
    const auto wrongPreviews = [&] {
        QStringList wrong;
        const QRectF cache = cacheArea(navigator.visibleArea());
        for (int i = 0; i < navigator.layout().pageCount(); ++i) {
            const QSizeF pageSize = navigator.layout().pageRect(i).size();
            if (!navigator.layout().pageRect(i).intersects(cache))
                continue;
            const double scale = previewScale(pageSize);
            const QSize expected(qRound(pageSize.width() * scale), qRound(pageSize.height() * scale));
            const PageImages* images = view->images().find(i);
            const QSize seen = images ? images->preview.size() : QSize();
            if (seen != expected)
                wrong << QStringLiteral("page %1: %2 × %3, not %4 × %5")
                             .arg(i + 1)
                             .arg(seen.width())
                             .arg(seen.height())
                             .arg(expected.width())
                             .arg(expected.height());
        }
        return wrong.join("; ");
    };
    QTRY_COMPARE_WITH_TIMEOUT(wrongPreviews(), QString(), 30000);
}

// A page that has a preview gets a new one only once 20 ms have passed without a pass that asked for it.
void TestPdfDocumentView::newPreviewWaitsForTheLastPassThatAskedForIt()
{
    showTwoPagesOnTheFake();
    const auto secondPreview = [this] {
        const PageImages* images = view->images().find(1);
        return images ? images->preview.size() : QSize();
    };
    const QSize standIn(qRound(595 * kPreviewPixelsPerPoint), qRound(842 * kPreviewPixelsPerPoint));
    const QSize real(standIn.height(), standIn.width());
    // Page 2's first preview is drawn at page 1's size, before its own size is known.
    QTRY_VERIFY(pendingPreview(0));
    for (int index : fake->pendingRenders())
        fake->finishRender(index);
    QTRY_VERIFY(pendingPreview(1));
    QCOMPARE(fake->renders[*pendingPreview(1)].pageImageSize, standIn);
    fake->finishRender(*pendingPreview(1));
    QTRY_COMPARE(secondPreview(), standIn);
    // Then the sizes arrive: page 2 is landscape.
    QTRY_COMPARE(fake->pageInfoReads.size(), 1);
    const QList<QSizeF> sizes{QSizeF(595, 842), QSizeF(842, 595)};
    fake->finishPageInfoRead(0, sizes.mid(fake->pageInfoReads[0].firstPageIndex));
    QTRY_VERIFY(view->arePageSizesSettled());
    QCOMPARE(view->navigator().layout().pageRect(1).size(), QSizeF(842, 595));
    const auto pending = [this] { return bool(view->images().find(1)->previewRequest); };

    const auto scrollUp = [this] {  // already at the top: nothing moves, but the view looks again
        QWheelEvent wheel(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &wheel);
    };
    // While the clock stands still the scheduler keeps coming back to look at the wait.
    QSignalSpy passes(&PdfDocumentViewTestSeam::scheduler(*view), &RenderScheduler::passFinished);
    const auto looksAgain = [&passes] {
        passes.clear();
        return passes.wait(10000);
    };
    QVERIFY(looksAgain());
    QVERIFY(!pending());
    now = 15;
    scrollUp();  // asks again: the wait starts over
    QVERIFY(looksAgain());
    now = 25;  // 25 ms after the first ask, 10 after the last
    QVERIFY(looksAgain());
    QVERIFY(!pending());
    QVERIFY(!pendingPreview(1));
    QCOMPARE(secondPreview(), standIn);
    now = 1000;
    QTRY_VERIFY(pendingPreview(1));
    QCOMPARE(fake->renders[*pendingPreview(1)].pageImageSize, real);
    QCOMPARE(secondPreview(), standIn);  // the old one shows until the new one comes
    fake->finishRender(*pendingPreview(1));
    QTRY_COMPARE(secondPreview(), real);
}

// A page change that comes between the first display and the ready report's turn is reported after it.
void TestPdfDocumentView::pageChangeBeforeTheReadyReportIsReported()
{
    struct ScrollBeforeFirstCall : QObject {
        PdfDocumentView* view;
        DocumentViewHandle* handle;
        bool scrolled = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MetaCall && !scrolled && handle->viewReady()) {
                scrolled = true;
                QWheelEvent wheel(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, -12000), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view, &wheel);
            }
            return false;
        }
    } scroller;
    scroller.view = view.get();
    scroller.handle = &handle;
    view->installEventFilter(&scroller);
    open(tenPages);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    view->removeEventFilter(&scroller);
    QVERIFY(scroller.scrolled);
    const int current = view->navigator().currentPage().value_or(-1);
    QVERIFY(current > 1);
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1, -1), qint64(current));
}

void TestPdfDocumentView::scrollingReportsTheCurrentPage()
{
    open(tenPages);
    QTRY_VERIFY(handle.viewReady());
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, -1200), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &wheel);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!pageReports.isEmpty());
    QCOMPARE(pageReports.last(), 10);
    for (int i = 1; i < pageReports.size(); ++i)
        QVERIFY(pageReports[i] > pageReports[i - 1]);
    // The bottom is clamped: the last page's bottom margin at the bottom of the view.
    const QRectF visible = view->navigator().visibleArea();
    QVERIFY(qAbs(visible.bottom() - view->navigator().layout().documentSize().height()) < 1e-6);
}

void TestPdfDocumentView::handleMovesRunAndReportWhenTheyEnd()
{
    open(tenPages);
    QTRY_VERIFY(handle.viewReady());
    handle.showPage(5);
    QVERIFY(pageReports.isEmpty());  // never from inside the handle operation
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), 5);
    QCOMPARE(view->navigator().currentPage().value_or(-1), 5);

    const double zoom = handle.stepZoomIn();
    QVERIFY(qAbs(zoom - 3.2733) < 1e-3);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QVERIFY(qAbs(view->navigator().zoom() - zoom) < 1e-9);

    handle.applyZoom(QPointF(0, 0), 1.0);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QCOMPARE(view->navigator().zoom(), 1.0);
    QCOMPARE(view->navigator().visibleArea().top(), 0.0);
}

// The controller takes a page asked for through the handle as current at once; when another move
// takes the place of that one before the page changed, the page the view ends on is reported.
void TestPdfDocumentView::aPageAskedForIsCorrectedWhenAnotherMoveEndsElsewhere()
{
    qint64 now = 0;
    PdfDocumentViewTestSeam::setClock(*view, [&now] { return now; });
    open(tenPages);
    QTRY_VERIFY(handle.viewReady());
    handle.showPage(8);
    handle.applyZoom(QPointF(0, 0), 1.0);  // back to the top, before the first frame of the move to page 8
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QCOMPARE(view->navigator().currentPage().value_or(-1), 1);
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1, -1), 1);
}

void TestPdfDocumentView::samePathKeepsTheViewNewGenerationReloads()
{
    open(tenPages, 7);
    QTRY_COMPARE(ready.size(), 1);
    handle.showPage(4);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    open(tenPages, 7);
    QCOMPARE(view->state(), PdfDocumentView::State::Open);  // loading again would start at once
    QCoreApplication::processEvents();
    QCOMPARE(ready.size(), 1);
    QCOMPARE(view->navigator().currentPage().value_or(-1), 4);

    open(tenPages, 8);
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(view->navigator().currentPage().value_or(-1), 1);
}

void TestPdfDocumentView::anotherFileReplacesTheDocument()
{
    open(tenPages);
    QTRY_COMPARE(ready.size(), 1);
    const QString three = fixtures->uniform("three.pdf", 3, QSizeF(300, 400));
    open(three, 2);
    QVERIFY(!handle.viewReady());
    QCOMPARE(view->images().totalBytes(), 0);
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(ready.last().pageCount, 3);
    QCOMPARE(view->pageCount(), 3);
}

void TestPdfDocumentView::pageSizesArriveAndTheViewAdapts()
{
    QList<QSizeF> sizes;
    for (int i = 0; i < 300; ++i)
        sizes << (i % 3 == 2 ? QSizeF(842, 595) : QSizeF(595, 842));
    const QString mixed = fixtures->sized("mixed.pdf", sizes);
    open(mixed);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().pageCount, 300);
    QTRY_VERIFY_WITH_TIMEOUT(view->arePageSizesSettled(), 20000);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    // Page 3 (index 2) is landscape now, and page 1 is still in view.
    QCOMPARE(view->navigator().layout().pageRect(2).size(), QSizeF(842, 595));
    QCOMPARE(view->navigator().currentPage().value_or(-1), 1);
    QVERIFY(view->navigator().visibleArea().intersects(view->navigator().layout().pageRect(0)));
}

void TestPdfDocumentView::imagesStayWithinTheBudgetOnALongDocument()
{
    // Page 1 is 14 400 points wide, so the document opens at a few percent and its end shows a
    // dozen letter pages at once, with about forty in the cache area: their previews alone
    // would take 600 MB.
    QList<QSizeF> sizes{QSizeF(14400, 14400)};
    for (int i = 0; i < 50; ++i)
        sizes << QSizeF(612, 792);
    const QString wide = fixtures->sized("wide-first.pdf", sizes);
    createView(QSize(1000, 800));
    open(wide);
    QTRY_VERIFY(handle.viewReady());
    QTRY_VERIFY_WITH_TIMEOUT(view->arePageSizesSettled(), 20000);
    handle.showPage(51);
    QTRY_VERIFY(!view->navigator().isMoveRunning());

    // Once every page in view shows an image and nothing is being drawn, the total is in budget.
    const auto settled = [this] {
        const PageImageCache& images = view->images();
        const QRectF visible = view->navigator().visibleArea();
        const DocumentLayout& layout = view->navigator().layout();
        for (int i : images.pageIndices()) {
            if (images.find(i)->previewRequest || images.find(i)->partialRequest)
                return false;
        }
        const DocumentLayout::PageSpan span = layout.pagesAlongside(visible);
        for (int i = span.first; i < span.end; ++i) {
            const PageImages* held = images.find(i);
            if (layout.pageRect(i).intersects(visible) && (!held || (held->preview.isNull() && held->partial.isNull())))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
    QVERIFY(view->images().totalBytes() <= kPageImageByteLimit);
    QVERIFY(view->peakImageBytes() <= kPageImageByteLimit);
    QVERIFY(view->peakImageBytes() > 4 * 15'000'000);  // the budget was used, not left idle
}

void TestPdfDocumentView::resizingAtTheMinimumZoomKeepsTheMinimum()
{
    open(tenPages);
    QTRY_VERIFY(handle.viewReady());
    handle.stepZoomOut();  // to the minimum (page-fit) zoom
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    const double minimum = view->navigator().metrics().minimumZoom();
    QCOMPARE(view->navigator().zoom(), minimum);
    view->resize(500, 800);  // a narrower view: page-fit now follows the width
    QCoreApplication::processEvents();
    QVERIFY(qAbs(view->navigator().zoom() - view->navigator().metrics().minimumZoom()) < 1e-9);
    QVERIFY(view->navigator().zoom() < minimum);
}

QTEST_MAIN(TestPdfDocumentView)
#include "tst_pdf_document_view.moc"
