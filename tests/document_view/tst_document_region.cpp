/*
 * Drives a real DocumentRegion in a shown window and checks its cursor, its fill and the callbacks
 * that mouse, wheel and interruption events lead to. For each test row init() builds a new window
 * and region, and rebuild() passes in the inputs together with callbacks that only record into
 * calls, panReports and menuPositions. The tests send events to the region's inner view and
 * compare those records. Tests that pan or click with the left button first wait until the view
 * has laid out the document.
 */
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QTest>
#include <QWheelEvent>

class TestDocumentRegion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cursorRule_data();
    void cursorRule();
    void fillFollowsTheTheme_data();
    void fillFollowsTheTheme();
    void cmdScrollRule_data();
    void cmdScrollRule();
    void panSignalsOnlyInHandMode_data();
    void panSignalsOnlyInHandMode();
    void aClickWithoutMovementIsNoPan();
    void aPanCutShortEnds_data();
    void aPanCutShortEnds();
    void doubleClickResetsZoom();
    void secondaryClickOpensTheContextMenuAtTheWindowPosition();

private:
    // Sets the tool, drag and theme inputs and installs the recording callbacks. File path and
    // open generation are the same on every call, so a second call within a test varies nothing
    // else.
    void rebuild(bool hand, bool panning, bool dark = false);

    PdfFixtures fixtures;
    QString pages;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    QWidget* window = nullptr;
    DocumentRegion* region = nullptr;
    QStringList calls;
    QList<bool> panReports;
    QList<QPoint> menuPositions;
};

// Runs once before all tests; the three-page PDF made here is shared by every region built later.
void TestDocumentRegion::initTestCase()
{
    QVERIFY(fixtures.isValid());
    pages = fixtures.uniform(QStringLiteral("pages.pdf"), 3);
    QVERIFY(!pages.isEmpty());
}

void TestDocumentRegion::init()
{
    // The records are members of the one test object, so without clearing them a row would see the
    // calls of the row before.
    calls.clear();
    panReports.clear();
    menuPositions.clear();
    window = new QWidget;
    window->resize(800, 600);
    region = new DocumentRegion(testEngine(), platform.clipboard, platform.urlOpener, window);
    region->setGeometry(100, 60, 700, 540);
    rebuild(true, false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestDocumentRegion::cleanup()
{
    // The region is a child of the window and is deleted with it, so it must not be deleted
    // separately.
    delete window;
}

void TestDocumentRegion::rebuild(bool hand, bool panning, bool dark)
{
    DocumentRegionInputs inputs;
    inputs.filePath = pages;
    inputs.openGeneration = 1;
    inputs.isHandToolActive = hand;
    inputs.isPanDragging = panning;
    inputs.isDark = dark;
    DocumentRegionCallbacks callbacks;
    callbacks.onZoomIn = [this] { calls << "zoomIn"; };
    callbacks.onZoomOut = [this] { calls << "zoomOut"; };
    callbacks.onResetZoom = [this] { calls << "reset"; };
    // The report is only recorded, not fed back as isPanDragging, so that input keeps the value
    // last given to rebuild().
    callbacks.onPanDragging = [this](bool value) { panReports << value; };
    callbacks.onContextMenu = [this](QPoint position) { menuPositions << position; };
    region->rebuild(inputs, callbacks, dark ? Theme::dark() : Theme::light());
}

void TestDocumentRegion::cursorRule_data()
{
    QTest::addColumn<bool>("hand");
    QTest::addColumn<bool>("panning");
    QTest::addColumn<int>("cursor");
    QTest::newRow("hand, panning") << true << true << int(Qt::ClosedHandCursor);
    QTest::newRow("hand, resting") << true << false << int(Qt::OpenHandCursor);
    // Without the hand tool the panning input has no effect on the cursor.
    QTest::newRow("arrow, panning") << false << true << int(Qt::ArrowCursor);
    QTest::newRow("arrow, resting") << false << false << int(Qt::ArrowCursor);
}

void TestDocumentRegion::cursorRule()
{
    QFETCH(bool, hand);
    QFETCH(bool, panning);
    QFETCH(int, cursor);
    rebuild(hand, panning);
    QCOMPARE(int(region->cursor().shape()), cursor);
    // The view inherits it wherever it shows no text cursor of its own.
    QCOMPARE(int(region->view()->cursor().shape()), cursor);
}

void TestDocumentRegion::fillFollowsTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("fill");
    QTest::newRow("dark") << true << QRgb(0xFF141414);
    QTest::newRow("light") << false << QRgb(0xFFE2E2E5);
}

void TestDocumentRegion::fillFollowsTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(QRgb, fill);
    rebuild(true, false, dark);
    region->view()->hide();  // the fill lies behind the view
    // grab() would paint the child view too, which is why it is hidden first. pixel() returns
    // ARGB, hence the FF in front of the expected colours.
    const QImage image = region->grab().toImage();
    QCOMPARE(image.pixel(5, 5), fill);
}

void TestDocumentRegion::cmdScrollRule_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");

    // On macOS Qt reports the Cmd key as ControlModifier and the Control key as MetaModifier,
    // which is why the "Control is not Cmd" row uses the latter.
    const int cmd = Qt::ControlModifier;
    QTest::newRow("away from the user with Cmd") << QPoint(0, 120) << cmd << QStringList{"zoomIn"};
    // The sign alone counts, not the amount: 8 is a fraction of the usual wheel notch of 120 and
    // zooms once, and so does -360, three notches, in the next row.
    QTest::newRow("a small step away") << QPoint(0, 8) << cmd << QStringList{"zoomIn"};
    QTest::newRow("towards the user with Cmd") << QPoint(0, -360) << cmd << QStringList{"zoomOut"};
    QTest::newRow("horizontal only with Cmd") << QPoint(120, 0) << cmd << QStringList{};
    // The larger horizontal part, -500, is ignored, and the vertical 30 zooms in.
    QTest::newRow("mixed with Cmd looks at vertical") << QPoint(-500, 30) << cmd << QStringList{"zoomIn"};
    QTest::newRow("without Cmd") << QPoint(0, 120) << 0 << QStringList{};
    QTest::newRow("Control is not Cmd") << QPoint(0, 120) << int(Qt::MetaModifier) << QStringList{};
    QTest::newRow("Cmd with Shift") << QPoint(0, -120) << int(cmd | Qt::ShiftModifier) << QStringList{"zoomOut"};
}

void TestDocumentRegion::cmdScrollRule()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);

    QWidget* view = region->view();
    const QPointF at(200, 200);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::KeyboardModifiers(modifiers),
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    // sendEvent() delivers at once; this also runs whatever was posted meanwhile, so a delayed or
    // second callback would show up in the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(calls, expected);
}

void TestDocumentRegion::panSignalsOnlyInHandMode_data()
{
    QTest::addColumn<bool>("hand");
    QTest::addColumn<QList<bool>>("expected");
    // Two moves follow the press, yet true is expected once: the start and the end are reported,
    // not each movement.
    QTest::newRow("hand mode") << true << QList<bool>{true, false};
    QTest::newRow("selection mode") << false << QList<bool>{};
}

void TestDocumentRegion::panSignalsOnlyInHandMode()
{
    QFETCH(bool, hand);
    QFETCH(QList<bool>, expected);
    rebuild(hand, false);
    PdfDocumentView* view = region->view();
    QTRY_VERIFY(view->isLaidOut());  // a pan moves a document
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(130, 140));
    QTest::mouseMove(view, QPoint(160, 190));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(160, 190));
    QCOMPARE(panReports, expected);
}

void TestDocumentRegion::aClickWithoutMovementIsNoPan()
{
    // init() left the hand tool active, so the missing movement is what keeps this from being a
    // pan.
    PdfDocumentView* view = region->view();
    QTRY_VERIFY(view->isLaidOut());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(panReports.isEmpty());
}

void TestDocumentRegion::aPanCutShortEnds_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("the view hidden") << int(QEvent::Hide);
    QTest::newRow("the focus gone") << int(QEvent::FocusOut);
    QTest::newRow("the pointer grab lost") << int(QEvent::UngrabMouse);
}

// A drag the window system cuts short ends the closed hand, and the release that never comes
// is not waited for.
void TestDocumentRegion::aPanCutShortEnds()
{
    QFETCH(int, cut);
    PdfDocumentView* view = region->view();
    QTRY_VERIFY(view->isLaidOut());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(130, 140));
    // One move is enough to start the pan; this makes sure there is a running drag to cut short.
    QCOMPARE(panReports, QList<bool>{true});
    if (cut == QEvent::FocusOut) {
        // QWidget passes a FocusOut on to its handler as a QFocusEvent, so a plain QEvent of that
        // type will not do here.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(view, &focusOut);
    } else {
        QEvent event{QEvent::Type(cut)};
        QCoreApplication::sendEvent(view, &event);
    }
    // No release was sent and no events were processed, so the false must come from the cutting
    // event itself. The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(panReports, (QList<bool>{true, false}));
}

void TestDocumentRegion::doubleClickResetsZoom()
{
    // The simulated double click includes ordinary presses and releases; the exact comparison
    // shows that they trigger no zoom callback of their own.
    QTest::mouseDClick(region->view(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(calls, QStringList{"reset"});
}

void TestDocumentRegion::secondaryClickOpensTheContextMenuAtTheWindowPosition()
{
    QTest::mouseClick(region->view(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    // The click is in view coordinates, the report in window coordinates: the region lies at (100,
    // 60), so (30, 40) becomes (130, 100).
    QCOMPARE(menuPositions, QList<QPoint>{QPoint(130, 100)});
    QVERIFY(calls.isEmpty());
}

// Real widgets are shown and grabbed, which needs a full QApplication.
QTEST_MAIN(TestDocumentRegion)
#include "tst_document_region.moc"
