#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QShortcut>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestkeyboard.h>
#include <memory>

namespace {

// Stands in for the page around the view: it records the key events that reach it and has
// two shortcuts of its own, as the page has.
class PageStandIn : public QWidget {
public:
    PageStandIn()
    {
        // Takes the focus by click and by Tab, so that Tab can move it between this widget and the
        // view inside it.
        setFocusPolicy(Qt::StrongFocus);
        auto bind = [this](const QKeySequence& keys, int* count) {
            auto* shortcut = new QShortcut(keys, this);
            // The shortcut also fires while a child has the focus. Without this the tests could
            // not show that the view takes a key before the page does.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [count] { ++*count; });
        };
        bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), &zoomInShortcuts);
        bind(QKeySequence(Qt::CTRL | Qt::Key_B), &sidebarShortcuts);
    }

    int zoomInShortcuts = 0;
    int sidebarShortcuts = 0;
    QList<QPair<QEvent::Type, int>> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { record(event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(event); }

private:
    // The modifier keys' own presses are left out.
    void record(QKeyEvent* event)
    {
        static const QList<int> modifierKeys = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt};
        // The event is not ignored and the base class is not called, so a recorded key ends here.
        // QTest sends separate events for held modifiers, which would otherwise mix with the keys
        // under test.
        if (!modifierKeys.contains(event->key()))
            keys.append({event->type(), event->key()});
    }
};

// A mouse wheel is sent with an angle only; a trackpad also gives pixels and a scroll phase. The
// event is delivered before this returns, so callers can check its effect on the next line.
void sendWheel(QWidget* view, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers, QPoint pixels = QPoint(),
               Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent wheel(at, view->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, phase, false);
    QCoreApplication::sendEvent(view, &wheel);
}

}  // namespace

// QtTest runs all slots on one object. The fixtures, the handle and the clock value therefore last
// from test to test, while the host and its view are made anew for each.
class TestViewKeysAndPointer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void focusComesOnlyWithUse_data();
    void focusComesOnlyWithUse();
    void focusRingShowsOnlyForFocusFromTheKeyboard_data();
    void focusRingShowsOnlyForFocusFromTheKeyboard();
    void pageKeys_data();
    void pageKeys();
    void arrowKeysMoveAtOnceAndStopAtTheEdges();
    void heldArrowKeyRepeats();
    void zoomKeysStepThroughTheStops();
    void viewKeysComeBeforeThePageShortcutsOnlyWhileFocused();
    void unhandledKeysAndTheirReleasesReachThePage();
    void keysPassOnWithoutALaidOutDocument();
    void wheelScrolls_data();
    void wheelScrolls();
    void controlWheelZoomsAboutThePointer_data();
    void controlWheelZoomsAboutThePointer();
    void atTheMinimumZoomZoomingOutChangesNothing();
    void trackpadScrollsPixelForPixel();
    void pinchZoomsAboutThePointer_data();
    void pinchZoomsAboutThePointer();
    void flickGlidesOnAndStops();
    void aPauseBeforeTheReleaseStopsTheContent();
    void flickAgainstTheTopStaysClamped();

private:
    void openTenPages();
    void dragWithSteppedClock(QPoint from, QPoint step);
    bool glideEndsAsTheClockRuns();
    void zoomInOnce();
    void clickBlank();
    // Taken before and after a zoom at the same view position: if the two document points agree,
    // the zoom was about that position.
    QPointF documentPointAt(QPointF viewPosition) const
    {
        return view->navigator().transform().toDocument(viewPosition);
    }
    // The part of the document in view, in document units and not in pixels.
    QRectF visible() const { return view->navigator().visibleArea(); }

    // Made once, as the tests only read its files.
    std::unique_ptr<PdfFixtures> fixtures;
    QString tenPages;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
    std::unique_ptr<PageStandIn> host;
    // Owned by the host as its Qt parent, so it must not be deleted here.
    PdfDocumentView* view = nullptr;
    // Not reset between tests, so only the steps between two values matter.
    qint64 now = 0;  // the view's clock in the tests that step it
};

void TestViewKeysAndPointer::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    // A failed check here keeps all the tests from running, as none of them could work without the
    // fixture files.
    QVERIFY(fixtures->isValid());
    tenPages = fixtures->uniform("ten.pdf", 10);
    QVERIFY(!tenPages.isEmpty());
}

void TestViewKeysAndPointer::init()
{
    host = std::make_unique<PageStandIn>();
    // This size is part of the expected results: the zoom stops and the pointer positions in the
    // tests below hold for a view of 1000 by 800.
    host->resize(1000, 800);
    view = new PdfDocumentView(testEngine(), platform.clipboard, platform.urlOpener, host.get());
    // Must come before a document is opened, since openTenPages() waits for the handle to report
    // that the view is ready.
    wireHandle(handle, *view);
    // The host has no layout, so the view has to be given its size by hand.
    view->setGeometry(host->rect());
    host->show();
    host->activateWindow();
    // Qt reports a focus widget only while the application has an active window, so the focus
    // checks depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    // The focus starts on the host; a test that needs it on the view has to bring it there.
    host->setFocus();
}

void TestViewKeysAndPointer::cleanup()
{
    // Deletes the view as well, as the host's child, which leaves the raw pointer dangling until
    // the next line clears it.
    host.reset();
    view = nullptr;
}

void TestViewKeysAndPointer::openTenPages()
{
    view->setDocument(tenPages, 1);
    // Opening goes on after setDocument() returns, and positions or zooms read before this point
    // would mean nothing.
    QTRY_VERIFY(handle.viewReady());
}

// From the opening zoom 1.6367 to the next stop, 3.2733, about the middle of page 1's top part,
// so that there is room to move in every direction.
void TestViewKeysAndPointer::zoomInOnce()
{
    handle.stepZoomIn();
    // The step is a move over time. Going on earlier would leave the caller with a zoom and a
    // position that are still changing.
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    // The expected zoom is written with four decimals, hence the wide tolerance.
    QVERIFY(qAbs(view->navigator().zoom() - 3.2733) < 1e-3);
}

// A click on page 1 below its text line.
void TestViewKeysAndPointer::clickBlank()
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 600));
    // Later key tests rely on this focus, since the view acts on its keys only while it has it.
    QCOMPARE(QApplication::focusWidget(), view);
}

void TestViewKeysAndPointer::focusComesOnlyWithUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("focused");

    QTest::newRow("click") << "click" << true;
    QTest::newRow("right click") << "right click" << true;
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("drag") << "drag" << true;
    // Differs from the mouse wheel row in what the event carries: this one has a pixel delta and a
    // scroll phase, the wheel has neither. Only this one may bring the focus.
    QTest::newRow("trackpad scroll") << "trackpad" << true;
    QTest::newRow("pinch") << "pinch" << true;
    QTest::newRow("Tab from the page") << "tab" << true;
    QTest::newRow("mouse wheel") << "wheel" << false;
    QTest::newRow("pointer moving over it") << "hover" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestViewKeysAndPointer::focusComesOnlyWithUse()
{
    QFETCH(QString, use);
    QFETCH(bool, focused);
    openTenPages();
    // Makes sure that focus found on the view at the end came from the use under test.
    QCOMPARE(QApplication::focusWidget(), host.get());

    const QPoint at(500, 600);
    if (use == "click") {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    } else if (use == "right click") {
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, at);
    } else if (use == "double click") {
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    } else if (use == "drag") {
        // Press, a move of 100 pixels upwards and release, so that the pointer travels with the
        // button held.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(view, at - QPoint(0, 100));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at - QPoint(0, 100));
    } else if (use == "trackpad") {
        sendWheel(view, at, QPoint(0, -30), Qt::NoModifier, QPoint(0, -30), Qt::ScrollUpdate);
    } else if (use == "pinch") {
        // A gesture value of 0.1 is a small zoom in; two fingers are reported and the position is
        // the same in all coordinate systems of the view.
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view->mapToGlobal(at), 0.1, QPointF());
        QCoreApplication::sendEvent(view, &pinch);
    } else if (use == "wheel") {
        sendWheel(view, at, QPoint(0, -120), Qt::NoModifier);
    } else if (use == "hover") {
        QTest::mouseMove(view, at);
    } else if (use == "tab") {
        QTest::keyClick(host.get(), Qt::Key_Tab);
    }
    // Checks both directions: a row with false fails if the view has taken the focus.
    QCOMPARE(QApplication::focusWidget() == view, focused);
}

void TestViewKeysAndPointer::focusRingShowsOnlyForFocusFromTheKeyboard_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ring");

    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("Tab") << QStringList{"tab"} << true;
    QTest::newRow("Shift+Tab") << QStringList{"backtab"} << true;
    QTest::newRow("click") << QStringList{"click"} << false;
    // The view keeps the focus through the click, but the ring goes: the latest way of use
    // decides, not only how the focus came.
    QTest::newRow("Tab, then a click") << QStringList{"tab", "click"} << false;
    // A key used after Tab leaves the ring on.
    QTest::newRow("Tab, then a page key") << QStringList{"tab", "pagedown"} << true;
    QTest::newRow("Tab, then the focus handed back to the page") << QStringList{"tab", "page"} << false;
    QTest::newRow("given by the program") << QStringList{"program"} << false;
    // The first Tab moves from the view to the host and the second one back, so the focus now
    // comes from the keyboard although it first came from a click.
    QTest::newRow("click, then Tab away and back") << QStringList{"click", "tab", "tab"} << true;
}

// Along the view's edges, 3 pixels of the theme's primary colour and 1 of its surface colour
// inside them, only while the keyboard gave the view the focus; the middle keeps the pages.
void TestViewKeysAndPointer::focusRingShowsOnlyForFocusFromTheKeyboard()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ring);
    const Theme theme = Theme::light();
    // Set before anything is drawn, so that the colours in the picture can be compared with this
    // theme's.
    view->setTheme(theme);
    openTenPages();
    // Tab goes to whichever widget has the focus at that step, which lets two in a row leave the
    // view and return to it.
    for (const QString& step : steps) {
        if (step == "tab")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else if (step == "backtab")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else if (step == "click")
            clickBlank();
        else if (step == "pagedown")
            QTest::keyClick(view, Qt::Key_PageDown);
        else if (step == "page")
            host->setFocus(Qt::OtherFocusReason);
        else if (step == "program")
            view->setFocus(Qt::OtherFocusReason);
    }
    // Page Down starts a move, and a picture taken while it runs would show the pages somewhere in
    // between.
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QCOMPARE(view->showsFocusRing(), ring);

    const QImage shot = view->grab().toImage();
    const QColor grey = QColor::fromRgba(PdfDocumentView::kBackground);
    const int middle = shot.height() / 2;
    const QColor white(Qt::white);
    // Each edge with what shows there without the ring: the grey around the pages, or page 1,
    // which runs on below the view's bottom.
    const QList<QPair<QPoint, QColor>> edges = {{QPoint(0, middle), grey},
                                                {QPoint(2, middle), grey},
                                                {QPoint(shot.width() - 1, middle), grey},
                                                {QPoint(shot.width() / 2, 0), grey},
                                                {QPoint(shot.width() / 2, shot.height() - 3), white}};
    // The points lie within the outer three pixels of each side, with x 0 and 2 as the first and
    // last of the three on the left. The same points show the plain colour when there is no ring.
    for (const auto& [point, plain] : edges)
        QCOMPARE(shot.pixelColor(point), ring ? theme.colors.primary() : plain);
    // Counted from 0, x 3 is the fourth pixel, the inner line of the ring; x 4 is the first one
    // past it and must stay grey in both cases.
    QCOMPARE(shot.pixelColor(3, middle), ring ? theme.colors.surface() : grey);
    QCOMPARE(shot.pixelColor(4, middle), grey);
    QCOMPARE(shot.pixelColor(shot.width() / 2, middle), white);  // the page
}

void TestViewKeysAndPointer::pageKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("edge");

    // The second press comes while the first move still runs. It counts from the page that move is
    // heading for, 2, and so ends on 3.
    QTest::newRow("Page Down twice quickly") << QStringList{"PageDown", "PageDown"} << 3 << "top";
    QTest::newRow("Space twice quickly") << QStringList{"Space", "Space"} << 3 << "top";
    // Back and forth cancel out even when the first move has not ended.
    QTest::newRow("Space, then Shift+Space") << QStringList{"Space", "Shift+Space"} << 1 << "top";
    QTest::newRow("Page Up on page 1") << QStringList{"PageUp"} << 1 << "top";
    QTest::newRow("End") << QStringList{"End"} << 10 << "bottom";
    QTest::newRow("End, then Home") << QStringList{"End", "Home"} << 1 << "top";
    // There is no next page, so the view stays at the bottom and does not jump to the top of page
    // 10.
    QTest::newRow("Page Down on the last page") << QStringList{"End", "PageDown"} << 10 << "bottom";
    QTest::newRow("Space on the last page") << QStringList{"End", "Space"} << 10 << "bottom";
    // From the bottom of page 10 the key goes to the top of page 9.
    QTest::newRow("Page Up from the last page") << QStringList{"End", "PageUp"} << 9 << "top";
}

void TestViewKeysAndPointer::pageKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, page);
    QFETCH(QString, edge);
    openTenPages();
    clickBlank();

    // Except after End, the keys follow each other without waiting, which is what makes the
    // "quickly" rows test a key pressed during a move.
    for (const QString& key : keys) {
        if (key == "PageDown")
            QTest::keyClick(view, Qt::Key_PageDown);
        else if (key == "PageUp")
            QTest::keyClick(view, Qt::Key_PageUp);
        else if (key == "Space")
            QTest::keyClick(view, Qt::Key_Space);
        else if (key == "Shift+Space")
            QTest::keyClick(view, Qt::Key_Space, Qt::ShiftModifier);
        else if (key == "Home")
            QTest::keyClick(view, Qt::Key_Home);
        else if (key == "End")
            QTest::keyClick(view, Qt::Key_End);
        if (key == "End")
            QTRY_VERIFY(!view->navigator().isMoveRunning());  // the later keys start from the end
    }
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    // With no current page the value is -1, which matches no row, so the comparison fails instead
    // of reading an empty optional.
    QCOMPARE(view->navigator().currentPage().value_or(-1), page);
    // Pages are counted from 1 by the navigator but from 0 by the layout, hence the page - 1
    // below.
    const DocumentLayout& layout = view->navigator().layout();
    if (edge == "top") {
        // The page's top margin at the top of the view.
        QVERIFY2(qAbs(visible().top() - (layout.pageRect(page - 1).top() - DocumentLayout::kPageMargin)) < 1e-6,
                 qPrintable(QString::number(visible().top())));
    } else {
        // The last page cannot reach the top of the view, so the end of the document at the view's
        // bottom is the mark here.
        QVERIFY(qAbs(visible().bottom() - layout.documentSize().height()) < 1e-6);
    }
    QVERIFY(host->keys.isEmpty());  // none of these keys went on to the page
    // The document opens at the cover zoom; page keys move the view and leave the zoom alone.
    QVERIFY(qAbs(view->navigator().zoom() - view->navigator().metrics().coverZoom()) < 1e-9);
}

void TestViewKeysAndPointer::arrowKeysMoveAtOnceAndStopAtTheEdges()
{
    openTenPages();
    clickBlank();
    // At the top of the document, with its width filling the view: up, left and right stay.
    const QRectF start = visible();
    QCOMPARE(start.top(), 0.0);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(view, key);
    QCOMPARE(visible(), start);

    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(!view->navigator().isMoveRunning());  // at once
    // One press moves 25 document units. The check after zooming in expects the same 25, so the
    // step does not depend on the zoom.
    QCOMPARE(visible().top(), 25.0);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(visible().top(), 0.0);

    zoomInOnce();
    const double left = visible().left();
    // Zoomed in, the view is about 305 units wide in a document of about 611, which puts the left
    // edge near 153 and leaves room on both sides.
    QVERIFY(left > 100);
    QTest::keyClick(view, Qt::Key_Right);
    QVERIFY(qAbs(visible().left() - (left + 25)) < 1e-9);
    QTest::keyClick(view, Qt::Key_Left);
    QVERIFY(qAbs(visible().left() - left) < 1e-9);
    // Ten presses ask for 250 units, more than the room on the left, so the last ones must be
    // stopped at 0.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(visible().left(), 0.0);

    QTest::keyClick(view, Qt::Key_End);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    const double bottom = view->navigator().layout().documentSize().height();
    QVERIFY(qAbs(visible().bottom() - bottom) < 1e-6);
    // At the bottom of the document the key has nowhere to go and the view must not run past the
    // end.
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(qAbs(visible().bottom() - bottom) < 1e-6);
}

void TestViewKeysAndPointer::heldArrowKeyRepeats()
{
    openTenPages();
    clickBlank();
    // The events go in through the window, because that function takes the auto-repeat flag, which
    // keyClick does not offer.
    QWindow* window = host->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), false);
    // A held key arrives as pairs of release and press, both flagged as repeats. The real release
    // comes once, after the loop.
    for (int i = 0; i < 3; ++i) {
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    }
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), false);
    // One first press and three repeats, 25 units each, make 100.
    QCOMPARE(visible().top(), 100.0);
    // The releases between the repeats must not leak to the page either.
    QVERIFY(host->keys.isEmpty());
}

void TestViewKeysAndPointer::zoomKeysStepThroughTheStops()
{
    openTenPages();
    clickBlank();
    // Stops of ten A4 pages in a 1000 × 800 view: 0.9324, 1.6367, 3.2733, 6.5466, 8.0.
    const QList<QPair<int, double>> steps = {
        {Qt::Key_Equal, 3.2733}, {Qt::Key_Equal, 6.5466}, {Qt::Key_Equal, 8.0},
        {Qt::Key_Equal, 8.0},    {Qt::Key_Minus, 6.5466}, {Qt::Key_Minus, 3.2733},
        {Qt::Key_Minus, 1.6367}, {Qt::Key_Minus, 0.9324}, {Qt::Key_Minus, 0.9324},
    };
    // Walks up through the stops and back down, with one extra press at each end to show that the
    // limit holds.
    for (const auto& [key, zoom] : steps) {
        // Taken anew for each step, so that a shift by clamping in one step does not count against
        // the next.
        const QPointF centre = view->navigator().transform().visibleCentre(view->size());
        QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
        // Without this check, a press that did nothing would pass the wait below at once. At a
        // limit no move has to start, so being at the expected zoom is accepted too.
        QVERIFY(view->navigator().isMoveRunning() || qAbs(view->navigator().zoom() - zoom) < 1e-3);
        QTRY_VERIFY(!view->navigator().isMoveRunning());
        QVERIFY2(qAbs(view->navigator().zoom() - zoom) < 1e-3, qPrintable(QString::number(view->navigator().zoom())));
        // About the centre of the view, unless clamping moves it.
        if (zoom > 1.6367 + 0.01 && zoom < 8.0)
            QVERIFY(QLineF(view->navigator().transform().visibleCentre(view->size()), centre).length() < 1e-6);
    }
}

void TestViewKeysAndPointer::viewKeysComeBeforeThePageShortcutsOnlyWhileFocused()
{
    openTenPages();
    const double opening = view->navigator().zoom();
    // Before a click the page has the focus: Cmd+= is the page's.
    QTest::keyClick(host.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(host->zoomInShortcuts, 1);
    QCOMPARE(view->navigator().zoom(), opening);
    QVERIFY(!view->navigator().isMoveRunning());

    clickBlank();
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    // The host's shortcut also covers its children, so the count would have gone to 2 if the view
    // had not taken the key first.
    QCOMPARE(host->zoomInShortcuts, 1);
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QVERIFY(view->navigator().zoom() > opening);
    // A key the view leaves alone still reaches the page's shortcut.
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    // The view still has the focus here, which shows that it lets through what it does not use.
    QCOMPARE(host->sidebarShortcuts, 1);
}

void TestViewKeysAndPointer::unhandledKeysAndTheirReleasesReachThePage()
{
    openTenPages();
    clickBlank();
    // Mixes keys the view leaves alone, H and Ctrl+X, with keys it uses, Page Down and Down. Press
    // and release must go the same way: a used key may not leave a lone release behind.
    QTest::keyClick(view, Qt::Key_H);
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Down);
    const QList<QPair<QEvent::Type, int>> expected = {
        {QEvent::KeyPress, Qt::Key_H},
        {QEvent::KeyRelease, Qt::Key_H},
        {QEvent::KeyPress, Qt::Key_X},
        {QEvent::KeyRelease, Qt::Key_X},
    };
    // The whole list is compared, so order counts and a stray event for Page Down or Down would
    // fail it.
    QCOMPARE(host->keys, expected);
}

void TestViewKeysAndPointer::keysPassOnWithoutALaidOutDocument()
{
    // A file that does not exist leaves the view without a layout, so its keys have nothing to act
    // on and belong to the page.
    view->setDocument(fixtures->missing("gone.pdf"), 1);
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Failed);
    // Given directly, so the keys start at the view and reach the host only if the view passes
    // them on.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(host->zoomInShortcuts, 1);
    // Page Down's press and release; of Cmd+= the shortcut took the press, the release follows.
    const QList<QPair<QEvent::Type, int>> expected = {
        {QEvent::KeyPress, Qt::Key_PageDown},
        {QEvent::KeyRelease, Qt::Key_PageDown},
        {QEvent::KeyRelease, Qt::Key_Equal},
    };
    QCOMPARE(host->keys, expected);
    // A zoom by wheel must also do nothing here; the navigator still has no document on display
    // afterwards.
    sendWheel(view, QPointF(500, 400), QPoint(0, -120), Qt::MetaModifier);
    QVERIFY(!view->navigator().isDisplayed());
}

void TestViewKeysAndPointer::wheelScrolls_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("moved");

    // 0.2 units per unit of delta; a wheel turned towards the user (negative) moves down.
    QTest::newRow("down") << QPoint(0, -120) << int(Qt::NoModifier) << QPointF(0, 24);
    // 120 times 0.2 gives 24 units, with the sign turned round: a positive delta moves the view
    // up.
    QTest::newRow("up") << QPoint(0, 120) << int(Qt::NoModifier) << QPointF(0, -24);
    QTest::newRow("right") << QPoint(-120, 0) << int(Qt::NoModifier) << QPointF(24, 0);
    // Less than a full notch counts in proportion, 15 times 0.2 being 3, and is not saved up or
    // rounded to a notch.
    QTest::newRow("small step") << QPoint(0, -15) << int(Qt::NoModifier) << QPointF(0, 3);
    QTest::newRow("Shift turns vertical into horizontal")
        << QPoint(0, -120) << int(Qt::ShiftModifier) << QPointF(24, 0);
    // With a delta on both axes Shift changes nothing: x gives 60 times 0.2, 12, and y gives 24.
    QTest::newRow("Shift with a mixed delta") << QPoint(-60, -120) << int(Qt::ShiftModifier) << QPointF(12, 24);
    // Cmd + wheel is the region's zoom rule; the view scrolls as usual.
    QTest::newRow("Cmd scrolls") << QPoint(0, -120) << int(Qt::ControlModifier) << QPointF(0, 24);
}

void TestViewKeysAndPointer::wheelScrolls()
{
    QFETCH(QPoint, angle);
    QFETCH(int, modifiers);
    QFETCH(QPointF, moved);
    openTenPages();
    // At the opening zoom the view stands at the top with its width filled, so upward and sideways
    // scrolls would be clamped to nothing.
    zoomInOnce();
    const QRectF before = visible();
    const double zoom = view->navigator().zoom();
    sendWheel(view, QPointF(300, 300), angle, Qt::KeyboardModifiers(modifiers));
    // A wheel scroll takes effect at once, so the position can be read without waiting.
    QVERIFY(!view->navigator().isMoveRunning());
    QCOMPARE(view->navigator().zoom(), zoom);
    // The difference is in document units; 24 units are about 79 pixels at this zoom.
    const QPointF delta = visible().topLeft() - before.topLeft();
    QVERIFY2(QLineF(delta, moved).length() < 1e-9, qPrintable(QString("%1 %2").arg(delta.x()).arg(delta.y())));
}

void TestViewKeysAndPointer::controlWheelZoomsAboutThePointer_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<double>("factor");

    // Qt counts a wheel turned away from the user as +120: that zooms in.
    QTest::newRow("away from the user zooms in by 1.2") << QPoint(0, 120) << 1.2;
    QTest::newRow("towards the user zooms out by 1/1.2") << QPoint(0, -120) << 1 / 1.2;
    // The factor is 1.2 to the power of delta / 120, so 240 gives 1.2 squared.
    QTest::newRow("two notches zoom in by 1.44") << QPoint(0, 240) << 1.44;
    // 120 and 240 make 360, three notches: 1.2 to the third power is 1.728.
    QTest::newRow("horizontal and vertical add up") << QPoint(120, 240) << 1.728;
    // The sum is 0, which means a factor of 1 and no zoom.
    QTest::newRow("opposite deltas cancel") << QPoint(-120, 120) << 1.0;
}

void TestViewKeysAndPointer::controlWheelZoomsAboutThePointer()
{
    QFETCH(QPoint, angle);
    QFETCH(double, factor);
    openTenPages();
    // From 3.2733 the largest factor leads to about 5.66 and the smallest to about 2.73, both
    // inside the limits, so no row is cut off.
    zoomInOnce();
    const QPointF pointer(300, 250);
    const QPointF under = documentPointAt(pointer);
    const double zoom = view->navigator().zoom();
    const ViewTransform before = view->navigator().transform();
    // Control on macOS is Qt's Meta modifier.
    sendWheel(view, pointer, angle, Qt::MetaModifier);
    QVERIFY(!view->navigator().isMoveRunning());
    QVERIFY(qAbs(view->navigator().zoom() - zoom * factor) < 1e-9);
    // The document point under the pointer must stay there, which holds only if the position is
    // changed along with the zoom.
    QVERIFY(QLineF(documentPointAt(pointer), under).length() < 1e-9);
    // A factor of 1 must leave the whole transform exactly as it was, without rounding drift.
    if (factor == 1.0)
        QCOMPARE(view->navigator().transform(), before);
}

void TestViewKeysAndPointer::atTheMinimumZoomZoomingOutChangesNothing()
{
    openTenPages();
    // From 1.6367 the fourth notch would already fall below 0.9324, so the last ones run against
    // the limit.
    for (int i = 0; i < 6; ++i)
        sendWheel(view, QPointF(500, 400), QPoint(0, -120), Qt::MetaModifier);
    const double minimum = view->navigator().metrics().minimumZoom();
    QVERIFY(qAbs(minimum - 0.9324) < 1e-3);
    // Exact on purpose: the zoom is set to the limit itself and not to a value near it.
    QCOMPARE(view->navigator().zoom(), minimum);
    const ViewTransform atMinimum = view->navigator().transform();
    sendWheel(view, QPointF(500, 400), QPoint(0, -120), Qt::MetaModifier);
    // Comparing the transform and not just the zoom shows that the content does not creep sideways
    // either.
    QCOMPARE(view->navigator().transform(), atMinimum);
    // And at 8.0 zooming in stops.
    for (int i = 0; i < 20; ++i)
        sendWheel(view, QPointF(500, 400), QPoint(0, 120), Qt::MetaModifier);
    // Twelve notches are enough to pass 8.0 from the minimum; the other eight check that it holds.
    QCOMPARE(view->navigator().zoom(), 8.0);
}

void TestViewKeysAndPointer::trackpadScrollsPixelForPixel()
{
    openTenPages();
    zoomInOnce();
    const QRectF before = visible();
    const double zoom = view->navigator().zoom();
    // Fingers moving up and to the left by (20, 60) pixels move the content with them.
    sendWheel(view, QPointF(400, 400), QPoint(-10, -30), Qt::NoModifier, QPoint(-20, -60), Qt::ScrollBegin);
    sendWheel(view, QPointF(400, 400), QPoint(-10, -30), Qt::NoModifier, QPoint(-20, -60), Qt::ScrollUpdate);
    // Multiplying by the zoom turns document units back into pixels. Two events of (-20, -60) must
    // give (40, 120), so the pixel delta counts and the angle delta is left out.
    const QPointF moved = (visible().topLeft() - before.topLeft()) * zoom;
    QVERIFY2(QLineF(moved, QPointF(40, 120)).length() < 1e-9,
             qPrintable(QString("%1 %2").arg(moved.x()).arg(moved.y())));
    QCOMPARE(QApplication::focusWidget(), view);
}

void TestViewKeysAndPointer::pinchZoomsAboutThePointer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("native zoom gesture") << "native";
    QTest::newRow("two-finger touch") << "touch";
}

void TestViewKeysAndPointer::pinchZoomsAboutThePointer()
{
    QFETCH(QString, kind);
    openTenPages();
    zoomInOnce();
    const QPointF centre(500, 400);
    const QPointF under = documentPointAt(centre);
    const double zoom = view->navigator().zoom();
    if (kind == "native") {
        const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
        // Only the middle event carries a value. The 0.5 is a change relative to the current zoom,
        // which makes a factor of 1.5.
        for (Qt::NativeGestureType type : {Qt::BeginNativeGesture, Qt::ZoomNativeGesture, Qt::EndNativeGesture}) {
            QNativeGestureEvent pinch(type, device, 2, centre, centre, view->mapToGlobal(centre),
                                      type == Qt::ZoomNativeGesture ? 0.5 : 0.0, QPointF());
            QCoreApplication::sendEvent(view, &pinch);
        }
    } else {
        // One touchscreen for the whole run, kept reachable: Qt keeps a list of the devices.
        static QPointingDevice* const touchscreen = QTest::createTouchDevice();
        // The fingers start 100 pixels apart and end 150 apart, a factor of 1.5 again. Their
        // midpoint stays at (500, 400), so both kinds of pinch share the checks below.
        QTest::touchEvent(view, touchscreen).press(0, QPoint(450, 400)).press(1, QPoint(550, 400));
        QTest::touchEvent(view, touchscreen).move(0, QPoint(425, 400)).move(1, QPoint(575, 400));
        QTest::touchEvent(view, touchscreen).release(0, QPoint(425, 400)).release(1, QPoint(575, 400));
    }
    // About 4.91, well under the limit of 8.0, so the factor shows in full.
    QVERIFY2(qAbs(view->navigator().zoom() - zoom * 1.5) < 1e-6, qPrintable(QString::number(view->navigator().zoom())));
    QVERIFY(QLineF(documentPointAt(centre), under).length() < 1e-6);
    QCOMPARE(QApplication::focusWidget(), view);
}

// A drag of five moves, 8 ms apart on the view's clock, and the release right after the last.
// The clock is stepped here, so the pace does not depend on how busy the machine is.
void TestViewKeysAndPointer::dragWithSteppedClock(QPoint from, QPoint step)
{
    // The lambda reads the member at each call, so raising now is enough to move the view's time
    // on. It has to be set before the press, so that the whole drag runs on one clock.
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    QPoint at = from;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    // The clock goes forward before each move, so the view sees 8 ms between them. The button is
    // still down at the end: the caller releases it and can let time pass first.
    for (int i = 0; i < 5; ++i) {
        now += 8;
        at += step;
        QTest::mouseMove(view, at);
    }
}

// Runs the glide frame by frame, the view's clock one frame on before each, as its timer would;
// true once it has ended, within ten seconds of the view's time.
bool TestViewKeysAndPointer::glideEndsAsTheClockRuns()
{
    // The frame count, 625, is a bound that ends the loop if a glide never stops. With no glide
    // running the loop is skipped and the result is true.
    for (int frame = 0; frame < 10000 / 16 && view->isGliding(); ++frame) {
        now += 16;
        PdfDocumentViewTestSeam::runGlideFrame(*view);
    }
    return !view->isGliding();
}

void TestViewKeysAndPointer::flickGlidesOnAndStops()
{
    openTenPages();
    const QPoint step(0, -60);
    dragWithSteppedClock(QPoint(500, 700), step);
    const double draggedTo = visible().top();
    // Guards the later comparison: had the drag moved nothing, a glide from the top would prove
    // little.
    QVERIFY(draggedTo > 0);  // the content followed the pointer up
    // Released where the last move ended and with the clock unchanged, at a pace of 60 pixels in 8
    // ms.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 700) + 5 * step);
    QVERIFY(view->isGliding());
    QVERIFY(glideEndsAsTheClockRuns());
    // It went on in the same direction, and no further than the document allows.
    QVERIFY(visible().top() > draggedTo);
    // The small allowance is for rounding when the glide ends right at the document's end.
    QVERIFY(visible().bottom() <= view->navigator().layout().documentSize().height() + 1e-6);
}

// A release that comes long after the last move is no flick.
void TestViewKeysAndPointer::aPauseBeforeTheReleaseStopsTheContent()
{
    openTenPages();
    const QPoint step(0, -60);
    dragWithSteppedClock(QPoint(500, 700), step);
    const double draggedTo = visible().top();
    // Far longer than the 8 ms between moves, so the speed of the drag no longer counts.
    now += 200;
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 700) + 5 * step);
    QVERIFY(!view->isGliding());
    // The release itself may not shift the content either.
    QCOMPARE(visible().top(), draggedTo);
}

void TestViewKeysAndPointer::flickAgainstTheTopStaysClamped()
{
    openTenPages();
    // Downwards, which pulls the content against the top, where the document opens.
    const QPoint step(0, 60);
    dragWithSteppedClock(QPoint(500, 200), step);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 200) + 5 * step);
    // Whether a glide starts against the edge is left open; the helper also returns true when
    // there is none.
    QVERIFY(glideEndsAsTheClockRuns());
    QCOMPARE(visible().top(), 0.0);
}

// Widgets, focus and shortcuts need a running QApplication, which this macro creates.
QTEST_MAIN(TestViewKeysAndPointer)
#include "tst_view_keys_and_pointer.moc"
