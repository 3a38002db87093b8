/*
 * Sends mouse events to the document view at a point on a word or at a blank spot of the same
 * page, then checks whether the view or the region around it reacted. A new window and region are
 * built before each test or table row, and the region's callbacks write into counters and lists of
 * the test object, which the checks read afterwards. The view's reactions are read from its
 * selection, its cursor and the popup found under the window. Both click points are worked out
 * from the loaded page, so they can be asked for only once the document is laid out and its text
 * is in.
 */
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_wiring.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"
#include "theme/popup_menu.h"

#include <QTest>
#include <memory>

// Which of the region and the view answers a gesture: on text the view (selection menu, word,
// selecting drag), elsewhere the region (context menu, zoom reset, pan signals).
class TestRegionGesturesOnText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gestures_data();
    void gestures();
    void textCursorInHandMode();

private:
    // Goes through the region, so it may be called only between init() and cleanup().
    PdfDocumentView* view() const { return region->view(); }
    QPoint onText() const;
    QPoint awayFromText() const;

    std::unique_ptr<PdfFixtures> fixtures;
    QString document;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, never deleted here.
    DocumentRegion* region = nullptr;
    QStringList calls;
    QList<bool> panReports;
    int contextMenus = 0;
};

void TestRegionGesturesOnText::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    QVERIFY(fixtures->isValid());
    document = fixtures->write("words.pdf", {{QSizeF(400, 300), {"Several words on one line"}}});
    QVERIFY(!document.isEmpty());
}

void TestRegionGesturesOnText::init()
{
    // Qt Test runs all rows on one test object, so a record left by the previous row would be
    // counted in the next.
    calls.clear();
    panReports.clear();
    contextMenus = 0;
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    region = new DocumentRegion(testEngine(), platform.clipboard, platform.urlOpener, window.get());
    wireHandle(handle, *region->view());
    region->setGeometry(window->rect());
    DocumentRegionInputs inputs;
    inputs.filePath = document;
    inputs.openGeneration = 1;
    // With the hand tool on, a drag off the text pans and the cursor there is an open hand; the
    // pan row and the cursor test rely on it.
    inputs.isHandToolActive = true;
    DocumentRegionCallbacks callbacks;
    callbacks.onResetZoom = [this] { calls << "reset"; };
    callbacks.onPanDragging = [this](bool value) { panReports << value; };
    callbacks.onContextMenu = [this](QPoint) { ++contextMenus; };
    region->rebuild(inputs, callbacks, Theme::light());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_VERIFY(handle.viewReady());
    // Waited for separately from the view being ready: onText() and the selection check
    // dereference this page's text.
    QTRY_VERIFY(view()->pageText(0));
}

void TestRegionGesturesOnText::cleanup()
{
    // Deletes the region along with the window; the pointer is cleared after it so that it doesn't
    // dangle.
    window.reset();
    region = nullptr;
}

QPoint TestRegionGesturesOnText::onText() const
{
    // Aims inside the word: in "Several words on one line" it starts at 8, so this is 10, the "r".
    const int index = int(view()->pageText(0)->text.indexOf("words")) + 2;
    const QRectF box = view()->pageText(0)->chars.at(index).box;
    const QPointF page = view()->navigator().layout().pageRect(0).topLeft();
    return view()->navigator().transform().toScreen(page + box.center()).toPoint();
}

QPoint TestRegionGesturesOnText::awayFromText() const
{
    const QPointF page = view()->navigator().layout().pageRect(0).topLeft();
    // On a page of 400 by 300 this is halfway across and two thirds down: still on the page, but
    // below its text.
    return view()->navigator().transform().toScreen(page + QPointF(200, 200)).toPoint();
}

void TestRegionGesturesOnText::gestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("onText");
    // Empty means no selection, "*" any selection that isn't empty, and other values the exact
    // text selected.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("selectionMenu");
    QTest::addColumn<int>("contextMenu");
    QTest::addColumn<QStringList>("regionCalls");
    QTest::addColumn<QList<bool>>("pan");

    QTest::newRow("secondary click on text") << "right" << true << "" << true << 0 << QStringList{} << QList<bool>{};
    QTest::newRow("secondary click elsewhere")
        << "right" << false << "" << false << 1 << QStringList{} << QList<bool>{};
    QTest::newRow("double click on text")
        << "double" << true << "words" << false << 0 << QStringList{} << QList<bool>{};
    QTest::newRow("double click elsewhere")
        << "double" << false << "" << false << 0 << QStringList{"reset"} << QList<bool>{};
    QTest::newRow("drag from text") << "drag" << true << "*" << false << 0 << QStringList{} << QList<bool>{};
    // One true and one false for a press, two moves and a release: panning is reported when it
    // starts and ends, not at each move.
    QTest::newRow("drag from elsewhere") << "drag" << false << "" << false << 0 << QStringList{}
                                         << QList<bool>{true, false};
}

void TestRegionGesturesOnText::gestures()
{
    QFETCH(QString, gesture);
    QFETCH(bool, onText);
    QFETCH(QString, selected);
    QFETCH(bool, selectionMenu);
    QFETCH(int, contextMenu);
    QFETCH(QStringList, regionCalls);
    QFETCH(QList<bool>, pan);

    const QPoint at = onText ? this->onText() : awayFromText();
    // Checks the point itself first, so that a misplaced click isn't taken for a gesture answered
    // by the wrong side.
    QCOMPARE(view()->hitsText(at), onText);
    if (gesture == "right") {
        QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, at);
    } else if (gesture == "double") {
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
    } else {
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(view(), at + QPoint(30, 10));
        QTest::mouseMove(view(), at + QPoint(60, 20));
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at + QPoint(60, 20));
    }
    QCoreApplication::processEvents();

    // The region's context menu callback only counts, so a popup found here comes from the
    // selection menu.
    QCOMPARE(window->findChild<PopupMenu*>() != nullptr, selectionMenu);
    QCOMPARE(contextMenus, contextMenu);
    QCOMPARE(calls, regionCalls);
    QCOMPARE(panReports, pan);
    if (selected.isEmpty()) {
        QVERIFY(view()->selection().isEmpty());
    } else {
        QVERIFY(!view()->selection().isEmpty());
        if (selected != "*") {
            // The end is exclusive: "words" runs from 8 to 13, five characters.
            const auto [from, to] = view()->selection().rangeOnPage(0, int(view()->pageText(0)->text.size()));
            QCOMPARE(view()->pageText(0)->text.mid(from, to - from), selected);
        }
    }
}

void TestRegionGesturesOnText::textCursorInHandMode()
{
    QTest::mouseMove(view(), onText());
    QCOMPARE(view()->cursor().shape(), Qt::IBeamCursor);
    // Moving off the text comes second on purpose: a widget without a cursor of its own reports
    // the one it inherits, so this also shows that the view has dropped its I-beam.
    QTest::mouseMove(view(), awayFromText());
    QCOMPARE(view()->cursor().shape(), Qt::OpenHandCursor);  // the region's, shown through
}

QTEST_MAIN(TestRegionGesturesOnText)
#include "tst_region_gestures_on_text.moc"
