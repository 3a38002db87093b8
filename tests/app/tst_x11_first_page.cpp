#include "app/early_open.h"
#include "app/orvalis_viewer_app.h"
#include "app/viewer_launch.h"
#include "document_view/model/page_part_plan.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "support/document_view_test_seam.h"
#include "support/fakes.h"
#include "support/first_event_hook.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_viewer_page_test_seam.h"
#include "support/test_engine.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Launched with a file, the program draws the part of page 1 its view will show while the window
// is still being built. In a real window, as the window system sizes it.
class TestX11FirstPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstViewSizeIsTheViewsSize_data();
    void firstViewSizeIsTheViewsSize();
    void theViewFindsPageOneDrawn();
    void theViewDoesNotDrawPageOneAgain();
    void theLaunchDrawsPageOneForTheScreen_data();
    void theLaunchDrawsPageOneForTheScreen();
    void theFirstFrameShowsTheDocumentBeforeTheChrome();

private:
    FakePlatform platform;
    std::unique_ptr<PdfFixtures> fixtures;
    QString twoPages;
};

void TestX11FirstPage::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    twoPages = fixtures->uniform("two.pdf", 2);
    QVERIFY(!twoPages.isEmpty());
}

void TestX11FirstPage::firstViewSizeIsTheViewsSize_data()
{
    QTest::addColumn<bool>("sidebar");
    QTest::newRow("with the sidebar") << true;
    QTest::newRow("without the sidebar") << false;
}

// The page 1 image made at launch fits only a view of the size foretold; the window as first
// shown has exactly that view.
void TestX11FirstPage::firstViewSizeIsTheViewsSize()
{
    QFETCH(bool, sidebar);
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    if (controller.isSidebarVisible() != sidebar)
        controller.toggleSidebar();
    OrvalisViewerApp app(controller, testEngine(), platform.services());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    controller.loadPdf(twoPages);
    QTRY_VERIFY(controller.viewHandle().viewReady());
    QCOMPARE(app.page()->documentRegion()->view()->size(), OrvalisViewerApp::firstDocumentViewSize(sidebar));
}

// Launched with a file whose first page takes the engine most of a second: the view's open is
// answered at once, without waiting for page 1's image, and the view's own request for that
// image waits for the draw started while the window was built rather than asking for another.
void TestX11FirstPage::theViewFindsPageOneDrawn()
{
    const QString heavy = fixtures->heavyFirstPage("heavy.pdf", {{595, 842}, {595, 842}});
    QVERIFY(!heavy.isEmpty());
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    EarlyOpen early(testEngine(), controller, heavy,
                    OrvalisViewerApp::firstDocumentViewSize(controller.isSidebarVisible()),
                    QGuiApplication::primaryScreen()->devicePixelRatio());
    const int rendersBefore = testEngine().activity().rendersAnswered;
    OrvalisViewerApp app(controller, testEngine(), platform.services());
    app.show();
    controller.loadPdf(heavy);
    QTRY_VERIFY_WITH_TIMEOUT(controller.viewHandle().viewReady(), 30000);
    const PdfDocumentView* view = app.page()->documentRegion()->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->images().find(0) && !view->images().find(0)->partial.isNull(), 30000);
    // The first answer the engine gave after the open was that draw.
    QVERIFY(testEngine().activity().rendersAnswered - rendersBefore >= 1);
    QVERIFY(!view->images().find(0)->partialRequest);
}

// A light file: the view's document opens at once, maybe while the window is still being
// sized; the image drawn at launch still fits, and only the previews of the two pages are
// drawn after it: three renders in all.
void TestX11FirstPage::theViewDoesNotDrawPageOneAgain()
{
    const QString path = fixtures->uniform("light.pdf", 2);
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    const int rendersBefore = testEngine().activity().rendersAnswered;
    ViewerLaunch launch(testEngine(), controller);
    launch.openStartFile(path);
    OrvalisViewerApp app(controller, testEngine(), platform.services());
    launch.showWindow(app);
    QTRY_VERIFY_WITH_TIMEOUT(controller.viewHandle().viewReady(), 30000);
    const PdfDocumentView* view = app.page()->documentRegion()->view();
    QTRY_VERIFY(view->images().find(0) && !view->images().find(0)->preview.isNull());
    QTRY_VERIFY(view->images().find(1) && !view->images().find(1)->preview.isNull());
    QTRY_VERIFY(PdfDocumentViewTestSeam::scheduler(*view).isIdle());
    QCOMPARE(testEngine().activity().rendersAnswered - rendersBefore, 3);
}

void TestX11FirstPage::theLaunchDrawsPageOneForTheScreen_data()
{
    QTest::addColumn<double>("guessOverScreen");
    QTest::addColumn<int>("renders");
    // Page 1's part and the previews of the two pages.
    QTest::newRow("the screen's ratio guessed") << 1.0 << 3;
    // The draw for the guessed ratio is wasted: page 1 is drawn again for the screen.
    QTest::newRow("twice the screen's ratio guessed") << 2.0 << 4;
    QTest::newRow("half the screen's ratio guessed") << 0.5 << 4;
}

// As the program launches with a file: page 1 is drawn before the toolkit starts, for the
// ratio guessed then; the view shows the part its screen needs, at that screen's ratio.
void TestX11FirstPage::theLaunchDrawsPageOneForTheScreen()
{
    QFETCH(double, guessOverScreen);
    QFETCH(int, renders);
    const QSizeF pageSize(595, 842);
    const QString path = fixtures->uniform(QStringLiteral("guessed-%1.pdf").arg(guessOverScreen), 2, pageSize);
    const double screenRatio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QSize viewSize = OrvalisViewerApp::firstDocumentViewSize(PdfViewerStateController::kSidebarVisibleAtStart);
    const int rendersBefore = testEngine().activity().rendersAnswered;
    std::optional<FirstPagePrefetch> openedBefore =
        EarlyOpen::openBeforeToolkit(testEngine(), path, viewSize, screenRatio * guessOverScreen);
    // The guessed draw is done before the window exists, as when the toolkit starts slowly.
    QTRY_COMPARE(testEngine().activity().rendersAnswered - rendersBefore, 1);

    FakeRepository repository;
    PdfViewerStateController controller(repository);
    ViewerLaunch launch(testEngine(), controller);
    launch.openStartFile(path, openedBefore);
    OrvalisViewerApp app(controller, testEngine(), platform.services());
    launch.showWindow(app);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    const PdfDocumentView* view = app.page()->documentRegion()->view();
    QTRY_VERIFY(controller.viewHandle().viewReady());
    // Page 1 is drawn for the screen.
    const std::optional<PagePartPlan> wanted = firstPagePartPlan(pageSize, 2, viewSize, screenRatio);
    QVERIFY(wanted);
    QTRY_VERIFY(view->images().find(0) && !view->images().find(0)->partial.isNull());
    QCOMPARE(view->images().find(0)->partialScale, wanted->scale);
    QCOMPARE(view->images().find(0)->partialClip, wanted->clip);
    QTRY_VERIFY(view->images().find(1) && !view->images().find(1)->preview.isNull());
    QTRY_VERIFY(PdfDocumentViewTestSeam::scheduler(*view).isIdle());
    QCOMPARE(testEngine().activity().rendersAnswered - rendersBefore, renders);
}

// Launched with a document, as the program starts: the document view's first frame comes while
// the toolbar is still a plain bar, and the toolbar's controls reach the screen right after.
void TestX11FirstPage::theFirstFrameShowsTheDocumentBeforeTheChrome()
{
    const QString path = fixtures->uniform("launch.pdf", 2);
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    ViewerLaunch launch(testEngine(), controller);
    launch.openStartFile(path);
    OrvalisViewerApp app(controller, testEngine(), platform.services());
    PdfViewerPage* page = app.page();
    PdfViewerPageTestSeam::stopChromeFallback(*page);  // a busy machine may paint the window late
    std::optional<bool> chromePendingAtFirstPaint;
    FirstEventHook paintHook(QEvent::Paint, [&] { chromePendingAtFirstPaint = page->isChromePending(); });
    page->documentRegion()->view()->installEventFilter(&paintHook);
    launch.showWindow(app);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QTRY_VERIFY(chromePendingAtFirstPaint.has_value());
    QVERIFY(*chromePendingAtFirstPaint);
    QTRY_VERIFY(page->toolbar());

    // On screen, the bar carries its controls.
    const QColor bar = page->toolbar()->background();
    int marked = 0;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QImage band = app.window()
                                                         ->screen()
                                                         ->grabWindow(app.window()->winId(), 0, 0,
                                                                      app.window()->width(), PdfToolbar::kHeight)
                                                         .toImage();
                                 marked = 0;
                                 for (int y = 0; y < band.height(); ++y)
                                     for (int x = 0; x < band.width(); ++x)
                                         marked += band.pixelColor(x, y).rgb() != bar.rgb();
                                 return marked > 500;
                             }()),
                             5000);
    QTRY_VERIFY(controller.viewHandle().viewReady());
}

QTEST_MAIN(TestX11FirstPage)
#include "tst_x11_first_page.moc"
