#include "app/orvalis_viewer_app.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"
#include "platform/appearance.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/test_engine.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/text_label.h"
#include "theme/theme_controller.h"

#include <QTest>
#include <memory>

// Launched with a document, the window's first frame shows the document with the toolbar and the
// sidebar as plain surfaces; their contents are built right after that frame.
class TestChromeAfterFirstFrame : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void firstFrameHasTheChromeSurfacesOnly();
    void chromeIsBuiltAfterTheFirstPaint();
    void aPaintBringsTheChromeAtOnce();
    void chromeIsBuiltWithoutAFrame();
    void documentIsLaidOutAsWithTheWholeChrome();
    void pendingChromeFollowsTheState();
    void toolbarComesFirstInTheTabOrder_data();
    void toolbarComesFirstInTheTabOrder();

private:
    // As at launch, the document is asked for before the window is built; or, with
    // `documentFirst` false, right after.
    void build(bool dark = false, bool documentFirst = true);
    PdfViewerPage* page() const { return fixture->app().page(); }

    std::unique_ptr<ApplicationFixture> fixture;
};

namespace {
constexpr int kToolbarHeight = PdfToolbar::kHeight;

// Pixels of a row of `image` that differ from `colour`.
int pixelsUnlike(const QImage& image, int y, QColor colour, int fromX = 0, int toX = -1)
{
    int count = 0;
    for (int x = fromX; x < (toX < 0 ? image.width() : toX); ++x)
        count += image.pixelColor(x, y).rgb() != colour.rgb();
    return count;
}

// Pixels of the toolbar's band that differ from the bar's own colour.
int markedToolbarPixels(const QImage& image, QColor bar)
{
    int count = 0;
    for (int y = 0; y < kToolbarHeight; ++y)
        count += pixelsUnlike(image, y, bar);
    return count;
}
}  // namespace

void TestChromeAfterFirstFrame::cleanup()
{
    fixture.reset();
}

void TestChromeAfterFirstFrame::build(bool dark, bool documentFirst)
{
    const QString document = QStringLiteral("/docs/report.pdf");
    ApplicationFixture::Options options;
    options.dark = dark;
    if (documentFirst)
        options.beforeWindow = [document](PdfViewerStateController& controller) { controller.loadPdf(document); };
    fixture = std::make_unique<ApplicationFixture>(options);
    if (!documentFirst)
        fixture->controller.loadPdf(document);
}

void TestChromeAfterFirstFrame::firstFrameHasTheChromeSurfacesOnly()
{
    build();
    fixture->app().show();
    QVERIFY(page()->isChromePending());
    QVERIFY(!page()->toolbar());
    QVERIFY(page()->sidebar() && page()->sidebar()->isVisible());
    QVERIFY(!page()->sidebar()->list()->isVisible());
    QVERIFY(!page()->sidebar()->header()->isVisible());

    // The frame itself: the toolbar's band is the bar's colour end to end, the sidebar's column
    // its surface with the edge at its right, and the divider below the band where it always is.
    const Theme& theme = fixture->app().theme().current();
    const QImage frame = fixture->app().window()->grab().toImage();
    for (int y : {0, kToolbarHeight / 2, kToolbarHeight - 1})
        QCOMPARE(pixelsUnlike(frame, y, PdfToolbar::backgroundFor(theme)), 0);
    QCOMPARE(frame.pixelColor(frame.width() / 2, kToolbarHeight).rgb(), theme.dividerColor().rgb());
    const PdfSidebar* sidebar = page()->sidebar();
    for (int y : {kToolbarHeight + 20, kToolbarHeight + 60, frame.height() - 10})
        QCOMPARE(pixelsUnlike(frame, y, sidebar->background(), 0, PdfSidebar::kWidth - 1), 0);
    QCOMPARE(frame.pixelColor(PdfSidebar::kWidth - 1, kToolbarHeight + 60).rgb(), sidebar->edgeColor().rgb());
}

void TestChromeAfterFirstFrame::chromeIsBuiltAfterTheFirstPaint()
{
    build();
    fixture->app().show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->app().window()));
    QTRY_VERIFY(!page()->isChromePending());
    PdfToolbar* toolbar = page()->toolbar();
    QVERIFY(toolbar && toolbar->isVisible());
    QCOMPARE(toolbar->geometry(), QRect(0, 0, page()->width(), kToolbarHeight));
    QVERIFY(toolbar->openButton()->isVisible());
    QVERIFY(toolbar->menuButton()->isVisible());
    QVERIFY(page()->sidebar()->list()->isVisible());
    QVERIFY(page()->sidebar()->header()->isVisible());

    // The built bar shows the document's state and paints its controls.
    fixture->controller.updatePageCount(5);
    QCoreApplication::processEvents();
    QCOMPARE(toolbar->pageCountText()->text(), QStringLiteral("/ 5"));
    const QImage frame = fixture->app().window()->grab().toImage();
    QVERIFY(markedToolbarPixels(frame, toolbar->background()) > 500);
}

// The chrome comes with the first turn of the event loop after a paint, not after the fallback.
void TestChromeAfterFirstFrame::aPaintBringsTheChromeAtOnce()
{
    build();
    page()->grab();
    QVERIFY(page()->isChromePending());
    QCoreApplication::processEvents();
    QVERIFY(!page()->isChromePending());
    QVERIFY(page()->toolbar());
}

// A window that is never painted (never shown, say) still gets its chrome, a moment later.
void TestChromeAfterFirstFrame::chromeIsBuiltWithoutAFrame()
{
    build();
    QVERIFY(page()->isChromePending());
    QTRY_VERIFY_WITH_TIMEOUT(page()->toolbar(), PdfViewerPage::kChromeFallbackMs * 4);
    QVERIFY(!page()->isChromePending());
}

// Page 1 is drawn at launch for the view's size as the whole window would have it; the surfaces
// standing in for the chrome leave the view exactly that size, before and after.
void TestChromeAfterFirstFrame::documentIsLaidOutAsWithTheWholeChrome()
{
    build();
    fixture->app().show();
    const QRect pending = page()->documentRegion()->geometry();
    QCOMPARE(page()->documentRegion()->view()->size(), OrvalisViewerApp::firstDocumentViewSize(true));
    QTRY_VERIFY(!page()->isChromePending());
    QCOMPARE(page()->documentRegion()->geometry(), pending);
    QCOMPARE(page()->documentRegion()->view()->size(), OrvalisViewerApp::firstDocumentViewSize(true));
}

// The bar stands in the theme's colour, changes that come while the chrome waits reach it (a
// sidebar shown again stays a plain column), and the built toolbar starts from the current state.
void TestChromeAfterFirstFrame::pendingChromeFollowsTheState()
{
    build(true);
    fixture->controller.toggleSidebar();
    fixture->controller.toggleSidebar();
    fixture->controller.updatePageCount(7);
    QCoreApplication::processEvents();
    QVERIFY(page()->isChromePending());
    QVERIFY(page()->sidebar());
    QVERIFY(!page()->sidebar()->list()->isVisibleTo(page()->sidebar()));

    const QColor darkBar = QColor::fromRgba(0xFF282828);
    QCOMPARE(PdfToolbar::backgroundFor(fixture->app().theme().current()).rgb(), darkBar.rgb());
    const QImage frame = fixture->app().window()->grab().toImage();
    QCOMPARE(pixelsUnlike(frame, kToolbarHeight / 2, darkBar), 0);

    QTRY_VERIFY(page()->toolbar());
    QVERIFY(page()->sidebar()->list()->isVisibleTo(page()->sidebar()));
    QCOMPARE(page()->toolbar()->background().rgb(), darkBar.rgb());
    QVERIFY(page()->toolbar()->titleArea()->isVisibleTo(page()->toolbar()));
    QCOMPARE(page()->toolbar()->pageCountText()->text(), QStringLiteral("/ 7"));
}

void TestChromeAfterFirstFrame::toolbarComesFirstInTheTabOrder_data()
{
    QTest::addColumn<bool>("documentFirst");
    QTest::newRow("built with the window") << false;
    QTest::newRow("built after the first frame") << true;
}

// Tab from the page goes through the toolbar's controls first, then to the document, however
// late the toolbar was built.
void TestChromeAfterFirstFrame::toolbarComesFirstInTheTabOrder()
{
    QFETCH(bool, documentFirst);
    build(false, documentFirst);
    QCOMPARE(page()->isChromePending(), documentFirst);
    fixture->app().show();
    QTRY_VERIFY(page()->toolbar());
    QTRY_VERIFY(page()->documentRegion());
    fixture->controller.updatePageCount(5);
    // The file does not exist: the failure display, with its button, comes up below the toolbar.
    QTRY_VERIFY(page()->documentRegion()->view()->failureWidget());
    QTRY_VERIFY(page()->documentRegion()->view()->failureWidget()->isVisible());

    QList<bool> inToolbar;
    for (QWidget* widget = page()->nextInFocusChain(); widget != page(); widget = widget->nextInFocusChain()) {
        if (page()->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page()))
            inToolbar << page()->toolbar()->isAncestorOf(widget);
    }
    QVERIFY(inToolbar.count(true) >= 1);
    QVERIFY(inToolbar.count(false) >= 1);
    // All the toolbar's first, then the rest.
    QCOMPARE(inToolbar.indexOf(false), inToolbar.count(true));
    QVERIFY(page()->toolbar()->isAncestorOf(page()->toolbar()->pageField()));
}

QTEST_MAIN(TestChromeAfterFirstFrame)
#include "tst_chrome_after_first_frame.moc"
