#include "app/orvalis_viewer_app.h"
#include "app/viewer_launch.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/first_event_hook.h"

#include <QFileOpenEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <tuple>

namespace {

const QString kFile = QStringLiteral("/documentos/relatório.pdf");

PdfDocumentView* viewOf(const OrvalisViewerApp& app)
{
    return app.page() && app.page()->documentRegion() ? app.page()->documentRegion()->view() : nullptr;
}

// Answers every open the engine has been asked for with a document of `pageCount` pages.
void answerOpens(FakeDocumentEngine& engine, int pageCount)
{
    for (const auto& open : engine.opens) {
        if (open->future().isFinished())
            continue;
        open->addResult(FakeDocumentEngine::openResult(pageCount));
        open->finish();
    }
}

// The zoom a document of two A4 pages opens at in a window that is already on screen.
double zoomInAWindowShownFirst()
{
    FakeDocumentEngine engine;
    FakeRepository repository;
    PdfViewerStateController controller(repository);
    FakePlatform platform;
    OrvalisViewerApp app(controller, engine, platform.services());
    app.show();
    if (!QTest::qWaitForWindowExposed(app.window()))
        return 0;
    controller.loadPdf(kFile);
    if (!QTest::qWaitFor([&engine] { return !engine.opens.isEmpty(); }))
        return 0;
    answerOpens(engine, 2);
    if (!QTest::qWaitFor([&app] { return viewOf(app) && viewOf(app)->isLaidOut(); }))
        return 0;
    return viewOf(app)->navigator().zoom();
}

// What each launch below starts from: an engine answering on command, a controller, the launch.
struct LaunchSetup {
    FakeDocumentEngine engine;
    FakeRepository repository;
    PdfViewerStateController controller{repository};
    ViewerLaunch launch{engine, controller};

    std::tuple<FakeDocumentEngine&, PdfViewerStateController&, ViewerLaunch&> parts()
    {
        return {engine, controller, launch};
    }
};

}  // namespace

// The launch, as the program runs it: the file to start with comes from the command line or
// from the system as the program starts, is opened while the window is built, and the window
// is shown once its view's open has ended, after a short wait at most.
class TestViewerLaunch : public QObject {
    Q_OBJECT

private slots:
    void aFileFromTheSystemAtStartIsOpenedEarly();
    void theCommandLineFileComesFirst();
    void withoutAFileTheWindowIsBuiltEmpty();
    void aFileFromTheSystemLaterIsOpenedAsAnyOther();
    void theFirstFrameWaitsForTheOpen_data();
    void theFirstFrameWaitsForTheOpen();
    void theFirstFrameShowsPageOneDrawnWithinTheWait_data();
    void theFirstFrameShowsPageOneDrawnWithinTheWait();

private:
    FakePlatform platform;
};

// macOS hands a file opened from the Finder over as a file-open event once the application
// runs: one already waiting when the window is about to be built is the file to start with.
void TestViewerLaunch::aFileFromTheSystemAtStartIsOpenedEarly()
{
    LaunchSetup setup;
    // Named references, not bindings: lambdas below capture the engine.
    FakeDocumentEngine& engine = setup.engine;
    PdfViewerStateController& controller = setup.controller;
    ViewerLaunch& launch = setup.launch;
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(kFile));
    launch.openStartFile(std::nullopt);

    QCOMPARE(launch.startFile(), std::optional<QString>(kFile));
    QCOMPARE(controller.filePath(), std::optional<QString>(kFile));
    // Opened early, with a first draw of page 1 planned, like a file on the command line.
    QVERIFY(launch.isOpeningEarly());
    QCOMPARE(engine.opens.size(), 1);

    // The window is built with the document's view, which shares the early open, and its
    // toolbar follows the first frame.
    OrvalisViewerApp app(controller, engine, platform.services());
    QVERIFY(app.page()->isChromePending());
    QVERIFY(viewOf(app));
    QCOMPARE(viewOf(app)->path(), kFile);
    QCOMPARE(engine.opens.size(), 2);
    QTimer::singleShot(0, [&engine] { answerOpens(engine, 3); });
    launch.showWindow(app);
    QCOMPARE(viewOf(app)->state(), PdfDocumentView::State::Open);
    QCOMPARE(viewOf(app)->pageCount(), 3);
}

// Launched with a file on the command line, that is the file shown; an event the system sends
// for a file as the program starts does not replace it.
void TestViewerLaunch::theCommandLineFileComesFirst()
{
    LaunchSetup setup;
    auto [engine, controller, launch] = setup.parts();
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(QStringLiteral("/outro.pdf")));
    launch.openStartFile(kFile);
    QCOMPARE(launch.startFile(), std::optional<QString>(kFile));
    QCOMPARE(controller.filePath(), std::optional<QString>(kFile));
    QCOMPARE(engine.opens.size(), 1);
}

void TestViewerLaunch::withoutAFileTheWindowIsBuiltEmpty()
{
    LaunchSetup setup;
    auto [engine, controller, launch] = setup.parts();
    launch.openStartFile(std::nullopt);
    QVERIFY(!launch.startFile());
    QVERIFY(!launch.isOpeningEarly());
    OrvalisViewerApp app(controller, engine, platform.services());
    QVERIFY(!app.page()->isChromePending());
    launch.showWindow(app);
    QVERIFY(app.window()->isVisible());
    QVERIFY(!viewOf(app));
    QVERIFY(engine.opens.isEmpty());
}

// Once the window is up, a file the system hands over is opened in it, as a drop would be.
void TestViewerLaunch::aFileFromTheSystemLaterIsOpenedAsAnyOther()
{
    LaunchSetup setup;
    auto [engine, controller, launch] = setup.parts();
    launch.openStartFile(std::nullopt);
    OrvalisViewerApp app(controller, engine, platform.services());
    launch.showWindow(app);
    QFileOpenEvent event(kFile);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    QCOMPARE(controller.filePath(), std::optional<QString>(kFile));
    QVERIFY(!launch.isOpeningEarly());
    QTRY_VERIFY(viewOf(app));
    QCOMPARE(viewOf(app)->path(), kFile);
}

void TestViewerLaunch::theFirstFrameWaitsForTheOpen_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("the open ends during the wait") << true;
    QTest::newRow("the open takes longer than the wait") << false;
}

// The wait runs the event loop: the open's answer, given while it runs, reaches the view before
// the window's first frame. Without an answer the window is shown anyway when the wait is up.
void TestViewerLaunch::theFirstFrameWaitsForTheOpen()
{
    QFETCH(bool, answered);
    LaunchSetup setup;
    // Named references, not bindings: lambdas below capture the engine.
    FakeDocumentEngine& engine = setup.engine;
    PdfViewerStateController& controller = setup.controller;
    ViewerLaunch& launch = setup.launch;
    launch.openStartFile(kFile);
    OrvalisViewerApp app(controller, engine, platform.services());
    PdfDocumentView* view = viewOf(app);
    QVERIFY(view);
    std::optional<PdfDocumentView::State> stateAtFirstPaint;
    FirstEventHook paintHook(QEvent::Paint, [&] { stateAtFirstPaint = view->state(); });
    view->installEventFilter(&paintHook);
    if (answered)
        QTimer::singleShot(0, [&engine] { answerOpens(engine, 2); });

    launch.showWindow(app);
    QVERIFY(app.window()->isVisible());
    QCOMPARE(view->state(), answered ? PdfDocumentView::State::Open : PdfDocumentView::State::Loading);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QTRY_VERIFY(stateAtFirstPaint.has_value());
    QCOMPARE(*stateAtFirstPaint, answered ? PdfDocumentView::State::Open : PdfDocumentView::State::Loading);

    // Answered later, the open still ends in the window.
    answerOpens(engine, 2);
    QTRY_VERIFY(view->isLaidOut());
    // Laid out before the window was shown or after, the document opens at the zoom it has in
    // a window shown before the file is opened.
    QCOMPARE(view->size(), OrvalisViewerApp::firstDocumentViewSize(controller.isSidebarVisible()));
    QCOMPARE(view->navigator().zoom(), zoomInAWindowShownFirst());
}

void TestViewerLaunch::theFirstFrameShowsPageOneDrawnWithinTheWait_data()
{
    QTest::addColumn<bool>("drawnInTime");
    QTest::newRow("page 1 drawn within the wait") << true;
    QTest::newRow("page 1 drawn after it") << false;
}

// Page 1's first draw, asked for by the early open, goes into the first frame when it is in
// within the wait; the view does not ask for that image again. Otherwise the window shows its
// white page first.
void TestViewerLaunch::theFirstFrameShowsPageOneDrawnWithinTheWait()
{
    QFETCH(bool, drawnInTime);
    LaunchSetup setup;
    // Named references, not bindings: lambdas below capture the engine.
    FakeDocumentEngine& engine = setup.engine;
    PdfViewerStateController& controller = setup.controller;
    ViewerLaunch& launch = setup.launch;
    launch.openStartFile(kFile);
    OrvalisViewerApp app(controller, engine, platform.services());
    PdfDocumentView* view = viewOf(app);
    QVERIFY(view);
    std::optional<bool> pageOneAtFirstPaint;
    FirstEventHook paintHook(QEvent::Paint, [&] { pageOneAtFirstPaint = view->hasFirstPageImage(); });
    view->installEventFilter(&paintHook);

    // The engine at work during the wait: the file opens, the early open asks for page 1's part
    // as the open is answered, and that part's render is answered when asked for, if in time.
    QTimer engineAtWork;
    connect(&engineAtWork, &QTimer::timeout, [&] {
        answerOpens(engine, 2);
        for (int index : engine.pendingRenders())
            if (drawnInTime)
                engine.finishRender(index);
    });
    engineAtWork.start(1);
    launch.showWindow(app, drawnInTime ? 30000 : 20);
    engineAtWork.stop();
    if (drawnInTime) {
        // The one render so far: the early open's part of page 1.
        QCOMPARE(engine.renders.size(), 1);
        QCOMPARE(engine.renders.first().pageIndex, 0);
        QVERIFY(!engine.renders.first().isPreview());
    }

    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QTRY_VERIFY(pageOneAtFirstPaint.has_value());
    QCOMPARE(*pageOneAtFirstPaint, drawnInTime);
    // Page 1's part is not asked for again once the view lays itself out and renders: drawn
    // late, the launch's draw is the view's image of that part when it comes.
    QTRY_VERIFY(view->isLaidOut());
    QTRY_VERIFY(engine.renders.size() > 1);
    if (!drawnInTime) {
        QVERIFY(!view->hasFirstPageImage());
        engine.finishRender(0, Qt::green);
        QTRY_VERIFY(view->hasFirstPageImage());
    }
    int pageOneParts = 0;
    for (const FakeDocumentEngine::Render& render : engine.renders)
        pageOneParts += render.pageIndex == 0 && !render.isPreview();
    QCOMPARE(pageOneParts, 1);
}

QTEST_MAIN(TestViewerLaunch)
#include "tst_viewer_launch.moc"
