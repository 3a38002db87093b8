/*
 * Runs the application window against a fake document view and checks traffic in both directions:
 * controller state has to show up in the toolbar and sidebar, and clicks, keys and menu choices
 * have to reach the controller, the view or the platform fakes. Each test gets a fresh fixture
 * from init(), and openDocument() plays the part of a view that has loaded a file. The controller
 * changes during a click or key press, but the widgets follow later, so the tests process events
 * before reading what the controller changed in them.
 */
#include "app/orvalis_viewer_app.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"
#include "platform/appearance.h"
#include "platform/website_launcher.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/pixel_probe.h"
#include "support/test_engine.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/popup_menu.h"
#include "theme/text_label.h"
#include "theme/theme_controller.h"

#include <QScrollBar>
#include <QtTest>
#include <memory>

// The toolbar and the sidebar as the page builds them from the controller.
class TestWidgetsInPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolbarShowsTheControllerState();
    void pageFieldMovesTheDocument();
    void typingInThePageFieldKeepsLettersOutOfShortcuts();
    void toolbarMenuReachesThePageActions();
    void sidebarRowsJumpToTheirPage();
    void sidebarStartsAtTheTopWhenShownAgain();
    void themeSwitchRecoloursToolbarAndSidebar();

private:
    void openDocument(qint64 count = 12);

    std::unique_ptr<ApplicationFixture> fixture;
    std::unique_ptr<FakeDocumentView> view;
};

void TestWidgetsInPage::init()
{
    fixture = std::make_unique<ApplicationFixture>();
    view = std::make_unique<FakeDocumentView>();
    fixture->app().show();
    // Focus and shortcuts depend on an active window. When this check fails, Qt Test skips the
    // test function instead of running it without focus.
    QVERIFY(QTest::qWaitForWindowActive(fixture->app().window()));
}

void TestWidgetsInPage::cleanup()
{
    // The controller was given a raw pointer to the view, so the fixture goes first and the view
    // outlives it. Leaving this to the member destructors would reverse the order, because members
    // are destroyed last to first.
    fixture.reset();
    view.reset();
}

void TestWidgetsInPage::openDocument(qint64 count)
{
    fixture->controller.loadPdf(QStringLiteral("/docs/relatorio anual.pdf"));
    // The handle gets a plain pointer; the test keeps ownership through its unique_ptr.
    fixture->controller.viewHandle().attach(view.get());
    fixture->controller.updatePageCount(count);
    // Lets the widgets catch up, so callers can read the toolbar and sidebar as soon as this
    // returns.
    QCoreApplication::processEvents();
}

void TestWidgetsInPage::toolbarShowsTheControllerState()
{
    PdfToolbar* toolbar = fixture->app().page()->toolbar();
    QCOMPARE(toolbar->titleArea()->title(), QStringLiteral("Orvalis Viewer"));
    QVERIFY(!toolbar->pageField()->isVisible());

    openDocument(12);
    fixture->controller.updateCurrentPage(4);
    // Set before zoomIn(), because the fake reports this factor as the result of the step: 1.25
    // becomes "125%" in the toolbar.
    view->zoomAfterStepIn = 1.25;
    fixture->controller.zoomIn();
    QCoreApplication::processEvents();
    QCOMPARE(toolbar->titleArea()->title(), QStringLiteral("relatorio anual.pdf"));
    QCOMPARE(toolbar->pageField()->text(), QStringLiteral("4"));
    QCOMPARE(toolbar->pageCountText()->text(), QStringLiteral("/ 12"));
    QCOMPARE(toolbar->zoomText()->text(), QStringLiteral("125%"));
    QVERIFY(toolbar->handButton()->isVisible());

    // The toolbar's buttons reach the controller.
    QTest::mouseClick(toolbar->handButton(), Qt::LeftButton);
    // The hand tool and the sidebar both start switched on, so one click on each button has to
    // turn them off.
    QVERIFY(!fixture->controller.isHandToolActive());
    QCoreApplication::processEvents();
    QCOMPARE(toolbar->handButton()->iconName(), QStringLiteral("touch_app"));
    QTest::mouseClick(toolbar->sidebarButton(), Qt::LeftButton);
    QVERIFY(!fixture->controller.isSidebarVisible());
    QCoreApplication::processEvents();
    QCOMPARE(toolbar->sidebarButton()->iconName(), QStringLiteral("menu_open"));
}

void TestWidgetsInPage::pageFieldMovesTheDocument()
{
    openDocument(10);
    PageNumberField* field = fixture->app().page()->toolbar()->pageField();
    field->setFocus();
    // Selecting the old number makes the typed digit replace it instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view->shownPages, QList<qint64>{7});
    QCOMPARE(fixture->controller.currentPage(), qint64(7));
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), QStringLiteral("7"));

    // Out of range: passed on and refused, and the typed text stays.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    // With 10 pages, 12 is past the end. The list of shown pages still holds the single 7, so the
    // view was not asked to move.
    QCOMPARE(view->shownPages, QList<qint64>{7});
    QCOMPARE(field->text(), QStringLiteral("12"));
    // Until the document moves on: the field shows the current page again.
    fixture->controller.updateCurrentPage(8);
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), QStringLiteral("8"));
}

void TestWidgetsInPage::typingInThePageFieldKeepsLettersOutOfShortcuts()
{
    openDocument(10);
    PageNumberField* field = fixture->app().page()->toolbar()->pageField();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    // Compared with the value after the key press, so the check holds whichever state the tool
    // starts in.
    const bool hand = fixture->controller.isHandToolActive();
    QTest::keyClick(field, Qt::Key_H);
    // The field takes letters as well as digits, which shows that the key ended up here as text.
    QCOMPARE(field->text(), QStringLiteral("h"));
    QCOMPARE(fixture->controller.isHandToolActive(), hand);
    // Shortcuts with Cmd still reach the page.
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!fixture->controller.isSidebarVisible());
}

void TestWidgetsInPage::toolbarMenuReachesThePageActions()
{
    PdfToolbar* toolbar = fixture->app().page()->toolbar();

    // choose() takes the position of the entry, so adding or moving menu entries means updating
    // these numbers. The effects are awaited with QTRY because they may come after choose()
    // returns.
    QVERIFY(toolbar->openOptionsMenu()->choose(4));  // "Visitar Website"
    QTRY_COMPARE(fixture->platform.urlOpener.opened, QList<QUrl>{QUrl(makerWebsiteAddress())});

    openDocument(3);
    QVERIFY(toolbar->openOptionsMenu()->choose(1));  // "Fechar Documento"
    QTRY_VERIFY(!fixture->controller.filePath());

    QVERIFY(toolbar->openOptionsMenu()->choose(6));  // "Sair do Aplicativo"
    // The fake counts the request instead of ending the process, which is why the test can go on
    // to another entry.
    QTRY_COMPARE(fixture->platform.quitter.quits, 1);

    QVERIFY(toolbar->openOptionsMenu()->choose(0));  // "Abrir PDF..."
    QTRY_COMPARE(fixture->repository.requests(), 1);
    // Ends the pending request with no file chosen.
    fixture->repository.answer(std::nullopt);
}

void TestWidgetsInPage::sidebarRowsJumpToTheirPage()
{
    openDocument(30);
    PdfSidebar* sidebar = fixture->app().page()->sidebar();
    QVERIFY(sidebar);
    QCOMPARE(sidebar->header()->text(), QStringLiteral("Páginas (30)"));
    QWidget* viewport = sidebar->list()->viewport();
    auto clickRow = [&](qint64 page) {
        const QRect row = sidebar->rowGeometry(page);
        // The row rectangle is in sidebar coordinates, while a scroll area takes its mouse events
        // on the viewport, so the point is converted first.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(sidebar, row.center()));
        QCoreApplication::processEvents();
    };
    clickRow(5);
    QCOMPARE(view->shownPages, QList<qint64>{5});
    QCOMPARE(fixture->controller.currentPage(), qint64(5));
    QCOMPARE(fixture->app().page()->sidebar(), sidebar);  // the same list, rebuilt
    // Model rows count from 0, so page 5 is row 4.
    QVERIFY(sidebar->list()->model()->index(4, 0).data(PdfPageListModel::SelectedRole).toBool());
    clickRow(5);  // the current page again
    // Clicking the current page is not swallowed: the view is asked for page 5 a second time.
    QCOMPARE(view->shownPages, (QList<qint64>{5, 5}));
}

void TestWidgetsInPage::sidebarStartsAtTheTopWhenShownAgain()
{
    openDocument(2000);
    PdfSidebar* sidebar = fixture->app().page()->sidebar();
    // The scroll bar clamps values to its maximum, so the test waits until the range of the 2000
    // rows is large enough for row 900.
    QTRY_VERIFY(sidebar->list()->verticalScrollBar()->maximum() > 900 * PdfPageRowDelegate::kRowHeight);
    sidebar->list()->verticalScrollBar()->setValue(900 * PdfPageRowDelegate::kRowHeight);
    // Moving to another page by other means keeps the list where it was.
    fixture->controller.goToPage(3);
    fixture->controller.toggleHandTool();
    QCoreApplication::processEvents();
    QCOMPARE(fixture->app().page()->sidebar(), sidebar);
    QCOMPARE(sidebar->list()->verticalScrollBar()->value(), 900 * PdfPageRowDelegate::kRowHeight);

    QTest::keyClick(fixture->app().window(), Qt::Key_B, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // While hidden, the page has no sidebar at all. The checks below ask the page for it again
    // instead of using the earlier pointer.
    QVERIFY(!fixture->app().page()->sidebar());
    QTest::keyClick(fixture->app().window(), Qt::Key_B, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(fixture->app().page()->sidebar());
    // The list begins at the top again, while page 3, row 2 in the model, is still marked as
    // selected.
    QCOMPARE(fixture->app().page()->sidebar()->list()->verticalScrollBar()->value(), 0);
    QVERIFY(
        fixture->app().page()->sidebar()->list()->model()->index(2, 0).data(PdfPageListModel::SelectedRole).toBool());
}

void TestWidgetsInPage::themeSwitchRecoloursToolbarAndSidebar()
{
    openDocument(4);
    PdfToolbar* toolbar = fixture->app().page()->toolbar();
    QCOMPARE(toolbar->background(), QColor::fromRgba(0xFFEBECEF));
    QCOMPARE(fixture->app().page()->sidebar()->background(), QColor::fromRgba(0xFFF0F0F2));
    fixture->appearance.setDark(true);
    // Colours are compared once the transition is over, since values read in the middle of it
    // could lie between the two themes.
    QTRY_VERIFY(!fixture->app().theme().isTransitionRunning());
    QCoreApplication::processEvents();
    QCOMPARE(toolbar->background(), QColor::fromRgba(0xFF282828));
    QCOMPARE(fixture->app().page()->sidebar()->background(), QColor::fromRgba(0xFF252525));
    const QImage image = pixels::grab(fixture->app().window());
    // Reads painted pixels, not just the background property. The point sits 4 pixels left of the
    // open button, on bare toolbar. geometry() is relative to the button's parent, so x fits the
    // window image only while that parent starts at the window's left edge.
    QCOMPARE(image.pixelColor(toolbar->openButton()->geometry().left() - 4, 26), QColor::fromRgba(0xFF282828));
    // Needs a window more than 700 pixels high with the sidebar at its left edge.
    QCOMPARE(image.pixelColor(10, 700), QColor::fromRgba(0xFF252525));
}

QTEST_MAIN(TestWidgetsInPage)
#include "tst_widgets_in_page.moc"
