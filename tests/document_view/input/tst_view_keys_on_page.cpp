#include "app/orvalis_viewer_app.h"
#include "document_view/document_region.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "platform/appearance.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QApplication>
#include <QTest>
#include <QtTest/qtestkeyboard.h>
#include <memory>

// The document view inside the real page: which keys are the view's and which the page's.
class TestViewKeysOnPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void zoomKeysReachTheControllerUntilTheViewIsClicked();
    void pageKeysStillReachThePageAfterTheClick_data();
    void pageKeysStillReachThePageAfterTheClick();
    void tabReachesTheSidebarAndThePages_data();
    void tabReachesTheSidebarAndThePages();
    void enterInThePageFieldGivesTheKeysBack_data();
    void enterInThePageFieldGivesTheKeysBack();
    void aCopyInTheWindowReachesTheClipboardTheProgramGave();

private:
    // Presses and releases `key` as the window system delivers it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openDocument();
    void clickOnThePages();
    PdfDocumentView* view() const { return fixture->app().page()->documentRegion()->view(); }
    PdfPageListView* sidebarList() const { return fixture->app().page()->sidebar()->list(); }
    PageNumberField* pageField() const { return fixture->app().page()->toolbar()->pageField(); }
    // Presses Tab until the focus reaches `target`; the widgets it stopped at on the way, `target` last.
    QList<QWidget*> tabTo(QWidget* target);

    std::unique_ptr<PdfFixtures> fixtures;
    QString document;
    std::unique_ptr<ApplicationFixture> fixture;
};

void TestViewKeysOnPage::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    QVERIFY(fixtures->isValid());
    document = fixtures->uniform("five.pdf", 5);
    QVERIFY(!document.isEmpty());
}

void TestViewKeysOnPage::init()
{
    fixture = std::make_unique<ApplicationFixture>();
    fixture->app().window()->resize(1200, 900);
    fixture->app().show();
    // Focus is given only to widgets of an active window, and the tests depend on who holds it.
    QVERIFY(QTest::qWaitForWindowActive(fixture->app().window()));
}

void TestViewKeysOnPage::cleanup()
{
    fixture.reset();
}

void TestViewKeysOnPage::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = fixture->app().window()->windowHandle();
    // The event goes to the window, not to a widget, so Qt itself chooses between shortcut and
    // focused widget. A key sent straight to the view would settle the very question under test.
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(), false);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(), false);
    QCoreApplication::processEvents();
}

void TestViewKeysOnPage::openDocument()
{
    fixture->controller.loadPdf(document);
    QTRY_COMPARE(fixture->controller.pageCount(), 5);
    // Clicks need page rectangles, so knowing the page count is not enough.
    QTRY_VERIFY(view()->isLaidOut());
}

void TestViewKeysOnPage::clickOnThePages()
{
    PdfDocumentView* shown = view();
    // The middle of the view, on page 1 well below its single line of text.
    const QPoint blank = shown->rect().center();
    QVERIFY(shown->navigator().layout().pageRect(0).contains(shown->navigator().transform().toDocument(blank)));
    QVERIFY(!shown->hitsText(blank));
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, blank);
    // Focus is the point of the click: it changes where the keys go afterwards.
    QCOMPARE(QApplication::focusWidget(), shown);
}

void TestViewKeysOnPage::zoomKeysReachTheControllerUntilTheViewIsClicked()
{
    openDocument();
    QVERIFY(QApplication::focusWidget() != view());
    const double opening = fixture->controller.zoomLevel();
    QCOMPARE(view()->navigator().zoom(), opening);

    // Before a click: the page's shortcut, the controller's 200 ms step; the toolbar follows.
    press(Qt::Key_Equal, Qt::ControlModifier);
    // The controller's value has changed by the time press() returns. The view gets there
    // gradually, so its zoom is compared once the move is over.
    const double controllerZoom = fixture->controller.zoomLevel();
    QVERIFY(controllerZoom > opening);
    QTRY_VERIFY(!view()->navigator().isMoveRunning());
    QVERIFY(qAbs(view()->navigator().zoom() - controllerZoom) < 1e-9);

    // After a click on the pages: the view's own step; the controller's zoom stays.
    clickOnThePages();
    press(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(fixture->controller.zoomLevel(), controllerZoom);
    QTRY_VERIFY(!view()->navigator().isMoveRunning());
    QVERIFY(view()->navigator().zoom() > controllerZoom);
    const double viewZoom = view()->navigator().zoom();
    press(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(fixture->controller.zoomLevel(), controllerZoom);
    QTRY_VERIFY(!view()->navigator().isMoveRunning());
    QVERIFY(view()->navigator().zoom() < viewZoom);

    // The view's page keys act too, and the toolbar hears of the page through the report.
    press(Qt::Key_End);
    QTRY_COMPARE(fixture->controller.currentPage(), 5);
}

void TestViewKeysOnPage::pageKeysStillReachThePageAfterTheClick_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    // ControlModifier is the Command key on macOS, hence the row names.
    QTest::newRow("H") << int(Qt::Key_H) << int(Qt::NoModifier) << "hand";
    QTest::newRow("Cmd+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << "sidebar";
    QTest::newRow("Cmd+0") << int(Qt::Key_0) << int(Qt::ControlModifier) << "reset";
    QTest::newRow("Cmd+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "open";
    QTest::newRow("Cmd+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << "close";
}

void TestViewKeysOnPage::pageKeysStillReachThePageAfterTheClick()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    openDocument();
    press(Qt::Key_Equal, Qt::ControlModifier);  // the controller's zoom moves away from 1.0
    // Without this the reset row would pass even if Cmd+0 did nothing, as the zoom would be 1.0
    // already.
    QVERIFY(fixture->controller.zoomLevel() != 1.0);
    clickOnThePages();

    const bool hand = fixture->controller.isHandToolActive();
    const bool sidebar = fixture->controller.isSidebarVisible();
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Each comparison asks whether a change happened exactly when the row names it. For H the hand
    // flag must flip, while the sidebar stays, the zoom keeps away from 1.0, no file is requested
    // and the path remains set.
    QCOMPARE(fixture->controller.isHandToolActive() != hand, effect == "hand");
    QCOMPARE(fixture->controller.isSidebarVisible() != sidebar, effect == "sidebar");
    if (effect != "close")  // closing sets the zoom back as well
        QCOMPARE(fixture->controller.zoomLevel() == 1.0, effect == "reset");
    // Loading through the controller makes no request, so a count of 1 comes from Cmd+O alone.
    QCOMPARE(fixture->repository.requests(), effect == "open" ? 1 : 0);
    QCOMPARE(fixture->controller.filePath().has_value(), effect != "close");
    // Answers the waiting request with no file, so that it is finished before cleanup() destroys
    // the application.
    if (fixture->repository.hasPending())
        fixture->repository.answer(std::nullopt);
}

QList<QWidget*> TestViewKeysOnPage::tabTo(QWidget* target)
{
    QList<QWidget*> stops;
    for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i) {
        press(Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    return stops;
}

void TestViewKeysOnPage::tabReachesTheSidebarAndThePages_data()
{
    QTest::addColumn<bool>("sidebarShownAgain");
    QTest::newRow("sidebar built with the document") << false;
    QTest::newRow("sidebar hidden and shown again") << true;
}

// Without a mouse: from the page, Tab goes through the toolbar's controls, then the sidebar's
// list, then the pages, and round to the page again. In the list the arrows and Enter choose a
// page; on the pages Page Down moves on.
void TestViewKeysOnPage::tabReachesTheSidebarAndThePages()
{
    QFETCH(bool, sidebarShownAgain);
    openDocument();
    PdfViewerPage* page = fixture->app().page();
    if (sidebarShownAgain) {
        press(Qt::Key_B, Qt::ControlModifier);
        QTRY_VERIFY(!page->sidebar());
        press(Qt::Key_B, Qt::ControlModifier);
        QTRY_VERIFY(page->sidebar());
        QTRY_COMPARE(page->sidebar()->list()->model()->rowCount(), 5);
    }
    QCOMPARE(QApplication::focusWidget(), page);

    const QList<QWidget*> toList = tabTo(sidebarList());
    QCOMPARE(toList.last(), sidebarList());
    QVERIFY(toList.size() > 1);
    for (QWidget* stop : toList.first(toList.size() - 1))
        QVERIFY2(page->toolbar()->isAncestorOf(stop), stop->metaObject()->className());
    QVERIFY(sidebarList()->showsFocusRing());
    QCOMPARE(sidebarList()->keyboardRow(), 0);  // the current page's row
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QTRY_COMPARE(fixture->controller.currentPage(), 3);
    QVERIFY(sidebarList()->hasFocus());

    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view());
    QVERIFY(view()->showsFocusRing());
    QTRY_VERIFY(!view()->navigator().isMoveRunning());
    press(Qt::Key_PageDown);
    QTRY_COMPARE(fixture->controller.currentPage(), 4);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page);
    // And back: Shift+Tab from the page reaches the pages first.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), view());
}

void TestViewKeysOnPage::enterInThePageFieldGivesTheKeysBack_data()
{
    QTest::addColumn<QString>("before");  // what had the focus before the field: "view", "page" or "toolbar"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("focusAfter");  // "view", "page" or "field"

    QTest::newRow("from the pages") << "view"
                                    << "4"
                                    << "view";
    QTest::newRow("from the pages, a page past the end") << "view"
                                                         << "9"
                                                         << "view";
    QTest::newRow("from the page") << "page"
                                   << "4"
                                   << "page";
    QTest::newRow("from a toolbar button, with Tab") << "toolbar"
                                                     << "4"
                                                     << "page";
    QTest::newRow("not a number: the field keeps the keys") << "view"
                                                            << "4a"
                                                            << "field";
}

// After a page number is submitted the keys work at once where they did before the field: the
// view's keys when the pages had the focus, the page's shortcuts in any case.
void TestViewKeysOnPage::enterInThePageFieldGivesTheKeysBack()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, focusAfter);
    openDocument();
    PdfViewerPage* page = fixture->app().page();
    if (before == "view") {
        clickOnThePages();
    } else if (before == "toolbar") {
        press(Qt::Key_Tab);
        QVERIFY(page->toolbar()->isAncestorOf(QApplication::focusWidget()));
    }
    QWidget* focusBefore = QApplication::focusWidget();
    QTest::mouseClick(pageField(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), pageField());
    pageField()->selectAll();
    for (QChar character : typed)
        QTest::keyClick(pageField(), character.toLatin1());
    press(Qt::Key_Return);

    QWidget* const expected = focusAfter == "view"   ? static_cast<QWidget*>(view())
                              : focusAfter == "page" ? static_cast<QWidget*>(page)
                                                     : static_cast<QWidget*>(pageField());
    QCOMPARE(QApplication::focusWidget(), expected);
    if (focusAfter == "view")
        QCOMPARE(focusBefore, view());
    const qint64 pageBefore = typed == "4" ? 4 : 1;
    QTRY_COMPARE(fixture->controller.currentPage(), pageBefore);
    QTRY_VERIFY(!view()->navigator().isMoveRunning());

    // H is the page's shortcut again, not a letter typed into the field.
    const bool hand = fixture->controller.isHandToolActive();
    QWindow* window = fixture->app().window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"), false);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"), false);
    QCoreApplication::processEvents();
    QCOMPARE(fixture->controller.isHandToolActive() != hand, focusAfter != "field");
    QCOMPARE(pageField()->text().endsWith(QLatin1Char('h')), focusAfter == "field");
    // Page Down moves the pages at once when they had the keys.
    press(Qt::Key_PageDown);
    QTRY_VERIFY(!view()->navigator().isMoveRunning());
    QCOMPARE(fixture->controller.currentPage(), focusAfter == "view" ? pageBefore + 1 : pageBefore);
}

// The clipboard is handed from the program through the page to the view it builds.
void TestViewKeysOnPage::aCopyInTheWindowReachesTheClipboardTheProgramGave()
{
    openDocument();
    clickOnThePages();
    QTRY_VERIFY(view()->pageText(0));
    const QString firstPage = view()->pageText(0)->text.trimmed();
    QVERIFY(!firstPage.isEmpty());

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(fixture->platform.clipboard.writes, 1);
    QVERIFY(fixture->platform.clipboard.text().contains(firstPage));
}

QTEST_MAIN(TestViewKeysOnPage)
#include "tst_view_keys_on_page.moc"
