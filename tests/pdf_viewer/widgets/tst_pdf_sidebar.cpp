#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"
#include "support/pixel_probe.h"
#include "theme/text_label.h"

#include <QAccessible>
#include <QScrollBar>
#include <QtTest>

namespace {

QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

struct SidebarScene {
    // Must stay before window, whose initialiser reads theme.pageBackground.
    Theme theme;
    SolidBackdrop window;
    PdfSidebar* sidebar;
    // Kept between builds: a test edits one field and calls rebuild(), and the other values carry
    // over.
    PdfSidebarInputs inputs;
    QList<qint64> selected;

    SidebarScene(bool dark, qint64 pageCount, qint64 currentPage, int height = 600)
        : theme(Theme::forDarkness(dark)),
          window(theme.pageBackground)
    {
        window.resize(400, height);
        sidebar = new PdfSidebar(&window);
        sidebar->setGeometry(0, 0, PdfSidebar::kWidth, height);
        inputs = {pageCount, currentPage};
        rebuild();
        window.show();
    }
    void rebuild()
    {
        sidebar->rebuild(
            inputs, [this](qint64 page) { selected << page; }, theme);
    }
    QImage grab() { return pixels::grab(&window); }
    // Tab from the window, which holds the focus as the page does, to the list.
    bool tabIntoTheList()
    {
        window.setFocusPolicy(Qt::StrongFocus);
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        window.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&window, Qt::Key_Tab);
        return sidebar->list()->hasFocus();
    }
    QScrollBar* scrollBar() const { return sidebar->list()->verticalScrollBar(); }
    void clickRow(qint64 page, QPoint offset = QPoint(60, 0))
    {
        const QRect row = sidebar->rowGeometry(page);
        QVERIFY(!row.isEmpty());
        QWidget* viewport = sidebar->list()->viewport();
        const QPoint inSidebar(row.left() + offset.x(), row.center().y() + offset.y());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(sidebar, inSidebar));
    }
    // Rows the list sizes or paints from now until the whole sidebar has been drawn.
    QList<int> builtRows(const std::function<void()>& change = {})
    {
        sidebar->rowDelegate()->clearBuiltRows();
        if (change)
            change();
        grab();
        QList<int> rows = sidebar->rowDelegate()->builtRows().values();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

}  // namespace

class TestPdfSidebar : public QObject {
    Q_OBJECT

private slots:
    void coloursFollowTheTheme_data();
    void coloursFollowTheTheme();
    void headerAndRowsFollowTheInputs();
    void currentPageOutsideTheListHighlightsNothing();
    void currentRowIsTheSelectedItemForAssistiveTechnology();
    void clickingARowReportsItsPage();
    void onlyRowsInViewAreMade();
    void scrollPositionSurvivesRebuilds();
    void listNeverScrollsByItself();
    void keysChooseAPage_data();
    void keysChooseAPage();
    void focusRingMarksTheKeyboardRowOnlyWhileTheKeyboardHasTheList();
};

void TestPdfSidebar::coloursFollowTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<QColor>("badge");
    QTest::addColumn<QColor>("badgeText");
    QTest::newRow("dark") << true << rgba(0xFF252525) << rgba(0xFF383838) << rgba(0xFF424242) << rgba(0xFFFFFFFF);
    // The light badge text is translucent, so the expected colour is what it gives over the badge:
    // black at 0xDD on 0xE0 leaves about 224 × 34 / 255 ≈ 30 per channel.
    QTest::newRow("light") << false << rgba(0xFFF0F0F2) << rgba(0xFFE0E0E0) << rgba(0xFFE0E0E0)
                           << pixels::over(rgba(0xDD000000), rgba(0xFFE0E0E0));
}

void TestPdfSidebar::coloursFollowTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(QColor, background);
    QFETCH(QColor, edge);
    QFETCH(QColor, badge);
    QFETCH(QColor, badgeText);
    SidebarScene scene(dark, 3, 2);
    const QImage image = scene.grab();
    const Theme& theme = scene.theme;
    QCOMPARE(scene.sidebar->width(), 220);

    // Column: background, a 1-pixel line on the right edge only.
    QCOMPARE(image.pixelColor(200, 580), background);
    QCOMPARE(image.pixelColor(219, 300), edge);
    QCOMPARE(image.pixelColor(218, 300), background);
    QCOMPARE(image.pixelColor(0, 580), background);

    // Header in the default text colour, then the divider across the width.
    const QRect header = scene.sidebar->header()->geometry();
    QCOMPARE(header.topLeft(), QPoint(12, 12));
    QVERIFY(pixels::near(pixels::strongestInk(image, header, background), theme.defaultTextColor(), 10));
    const int dividerY = header.bottom() + 1 + 12;
    QCOMPARE(image.pixelColor(5, dividerY), theme.dividerColor());
    QCOMPARE(image.pixelColor(210, dividerY), theme.dividerColor());

    // Selected row: primary-container surface, primary badge with white text, title in primary.
    const QRect selected = scene.sidebar->rowGeometry(2);
    QCOMPARE(selected.top(), dividerY + 1 + 48);
    QCOMPARE(image.pixelColor(selected.right() - 4, selected.top() + 2), theme.colors.primaryContainer());
    QCOMPARE(image.pixelColor(2, selected.center().y()), theme.colors.primaryContainer());
    const QPoint badgeCentre(selected.left() + 16 + 12, selected.center().y());
    QVERIFY(pixels::near(image.pixelColor(badgeCentre + QPoint(-9, 0)), theme.colors.primary()));
    const QRect badgeBox(badgeCentre - QPoint(6, 6), QSize(12, 12));
    QVERIFY(pixels::near(pixels::strongestInk(image, badgeBox, theme.colors.primary()), Qt::white, 10));
    const QRect selectedTitle(selected.left() + 56, selected.top() + 12, 100, 24);
    QVERIFY(pixels::near(pixels::strongestInk(image, selectedTitle, theme.colors.primaryContainer()),
                         theme.colors.primary(), 10));

    // Other rows: transparent surface, grey badge with its text colour, default title colour.
    const QRect other = scene.sidebar->rowGeometry(3);
    QCOMPARE(image.pixelColor(other.right() - 4, other.top() + 2), background);
    const QPoint otherBadge(other.left() + 16 + 12, other.center().y());
    QVERIFY(pixels::near(image.pixelColor(otherBadge + QPoint(-9, 0)), badge));
    // The regular-weight digit is thin, so even its darkest pixel is not fully covered.
    QVERIFY(pixels::near(pixels::strongestInk(image, QRect(otherBadge - QPoint(6, 6), QSize(12, 12)), badge), badgeText,
                         20));
    const QRect otherTitle(other.left() + 56, other.top() + 12, 100, 24);
    QVERIFY(pixels::near(pixels::strongestInk(image, otherTitle, background), theme.defaultTextColor(), 10));

    // The selected title is bolder: more of its pixels carry ink than the same text in the
    // regular weight ("Página 2" against "Página 3").
    const int selectedInk = pixels::count(image, selectedTitle, theme.colors.primary(), 40);
    const int otherInk = pixels::count(image, otherTitle, theme.defaultTextColor(), 40);
    QVERIFY2(selectedInk > otherInk, qPrintable(QStringLiteral("%1 %2").arg(selectedInk).arg(otherInk)));
}

void TestPdfSidebar::headerAndRowsFollowTheInputs()
{
    // An empty document still has a header, but no rows to size or paint.
    SidebarScene scene(false, 0, 1);
    QCOMPARE(scene.sidebar->header()->text(), QStringLiteral("Páginas (0)"));
    QCOMPARE(scene.sidebar->list()->model()->rowCount(), 0);
    QVERIFY(scene.builtRows().isEmpty());

    scene.inputs = {3, 2};
    scene.rebuild();
    QCOMPARE(scene.sidebar->header()->text(), QStringLiteral("Páginas (3)"));
    // This pointer is used again after the next rebuild, so the sidebar has to update its model in
    // place and not replace it.
    QAbstractItemModel* model = scene.sidebar->list()->model();
    QCOMPARE(model->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model->index(row, 0);
        QCOMPARE(index.data().toString(), QStringLiteral("Página %1").arg(row + 1));
        QCOMPARE(index.data(PdfPageListModel::SelectedRole).toBool(), row == 1);
    }
    QCOMPARE(scene.builtRows(), (QList<int>{0, 1, 2}));

    // The highlight moves at once with the current page.
    scene.inputs.currentPage = 3;
    scene.rebuild();
    QVERIFY(!model->index(1, 0).data(PdfPageListModel::SelectedRole).toBool());
    QVERIFY(model->index(2, 0).data(PdfPageListModel::SelectedRole).toBool());
    const QImage image = scene.grab();
    const QRect third = scene.sidebar->rowGeometry(3);
    QCOMPARE(image.pixelColor(third.right() - 4, third.top() + 2), scene.theme.colors.primaryContainer());
    // The row that was current must lose its surface too, not just the new one gain it.
    const QRect second = scene.sidebar->rowGeometry(2);
    QCOMPARE(image.pixelColor(second.right() - 4, second.top() + 2), scene.sidebar->background());
}

void TestPdfSidebar::currentPageOutsideTheListHighlightsNothing()
{
    // With 3 pages the valid numbers are 1 to 3, so these are just below, just above and negative.
    for (qint64 current : {qint64(0), qint64(4), qint64(-2)}) {
        SidebarScene scene(true, 3, current);
        const QImage image = scene.grab();
        for (qint64 page = 1; page <= 3; ++page) {
            const QRect row = scene.sidebar->rowGeometry(page);
            QCOMPARE(image.pixelColor(row.right() - 4, row.top() + 2), scene.sidebar->background());
            // 16 + 3 is the same spot as the badge centre at 28 less 9: inside the badge, left of
            // its digit. The grey there is the dark theme's badge colour for a plain row.
            QVERIFY(pixels::near(image.pixelColor(row.left() + 16 + 3, row.center().y()), rgba(0xFF424242)));
        }
    }
}

// The rows an assistive technology reads as selected, as page numbers.
static QList<qint64> accessiblySelectedPages(PdfSidebar* sidebar)
{
    // Selection is read in two ways that have to agree: the table's list of selected cells and
    // each cell's own state. A missing table interface gives an empty list, which the first check
    // for {5} would catch.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar->list());
    QList<qint64> pages;
    if (!list || !list->tableInterface())
        return {};
    for (QAccessibleInterface* cell : list->tableInterface()->selectedCells())
        pages << cell->tableCellInterface()->rowIndex() + 1;
    // A row selected by its state alone is added as a negative number, so no expected list can
    // match: a stray row 4 would add -5.
    for (int row = 0; row < list->tableInterface()->rowCount(); ++row) {
        QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
        if (cell && cell->state().selected && !pages.contains(row + 1))
            pages << -(row + 1);  // selected by its state only: should never happen
    }
    return pages;
}

void TestPdfSidebar::currentRowIsTheSelectedItemForAssistiveTechnology()
{
    SidebarScene scene(false, 12, 5);
    QCOMPARE(accessiblySelectedPages(scene.sidebar), QList<qint64>{5});
    QAccessibleInterface* row =
        QAccessible::queryAccessibleInterface(scene.sidebar->list())->tableInterface()->cellAt(4, 0);
    QVERIFY(row->state().selected);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Página 5"));

    const int scrolled = scene.scrollBar()->value();
    scene.inputs.currentPage = 11;
    scene.rebuild();
    QCOMPARE(accessiblySelectedPages(scene.sidebar), QList<qint64>{11});
    QCOMPARE(scene.scrollBar()->value(), scrolled);  // selecting does not scroll the list

    scene.inputs.pageCount = 3;  // the current page is past the end now
    scene.rebuild();
    QCOMPARE(accessiblySelectedPages(scene.sidebar), QList<qint64>{});
    scene.inputs.currentPage = 2;
    scene.rebuild();
    QCOMPARE(accessiblySelectedPages(scene.sidebar), QList<qint64>{2});
}

void TestPdfSidebar::clickingARowReportsItsPage()
{
    SidebarScene scene(false, 40, 2);
    scene.clickRow(5);
    QCOMPARE(scene.selected, QList<qint64>{5});
    scene.clickRow(2);  // the current page reports again
    // 180 across and 20 down, then 4 across and 20 up, are near opposite corners of a row: its
    // whole surface takes the click, not just the badge and title.
    scene.clickRow(2, QPoint(180, 20));
    scene.clickRow(1, QPoint(4, -20));
    QCOMPARE(scene.selected, (QList<qint64>{5, 2, 2, 1}));

    // A press that ends on another row reports nothing.
    QWidget* viewport = scene.sidebar->list()->viewport();
    const QPoint from = viewport->mapFrom(scene.sidebar, scene.sidebar->rowGeometry(3).center());
    const QPoint to = viewport->mapFrom(scene.sidebar, scene.sidebar->rowGeometry(4).center());
    // Press and release are sent separately, since mouseClick would put both on one row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QCOMPARE(scene.selected.size(), 4);

    // Below the last row there is nothing to click; after scrolling, rows report their own page.
    scene.scrollBar()->setValue(20 * PdfPageRowDelegate::kRowHeight);
    scene.clickRow(25);
    QCOMPARE(scene.selected.last(), qint64(25));
}

void TestPdfSidebar::onlyRowsInViewAreMade()
{
    // Both scenes start without pages, so that the jump to the full count happens inside the
    // recorded change.
    SidebarScene small(false, 0, 1);
    SidebarScene large(false, 0, 1);
    // Below the header and the divider, the list's viewport holds exactly ten rows.
    for (SidebarScene* scene : {&small, &large}) {
        const int height = scene->sidebar->list()->y() + 10 * PdfPageRowDelegate::kRowHeight;
        scene->sidebar->resize(PdfSidebar::kWidth, height);
    }
    // Sets the count as the recorded change, so the rows handled by the rebuild are reported
    // together with those painted.
    auto report = [](SidebarScene& scene, qint64 count) {
        return scene.builtRows([&scene, count] {
            scene.inputs.pageCount = count;
            scene.rebuild();
        });
    };
    const QList<int> smallRows = report(small, 10);
    const QList<int> largeRows = report(large, 10000);
    QCOMPARE(large.sidebar->list()->viewport()->height(), 10 * PdfPageRowDelegate::kRowHeight);
    QVERIFY(!largeRows.isEmpty());
    // A thousand times the pages may cost one row more at most; work that grew with the count
    // would fail here.
    QVERIFY2(largeRows.size() <= smallRows.size() + 1, qPrintable(QString::number(largeRows.size())));
    // Only rows in view, besides the last row, which the view may size to know the list's extent.
    for (int row : largeRows)
        QVERIFY2(row <= 10 || row == 9999, qPrintable(QString::number(row)));

    // Far down the list, the rows made are the ones in view there.
    const int viewportHeight = large.sidebar->list()->viewport()->height();
    // Scrolling by 5000 whole rows puts row 5000, page 5001, at the very top. With ten rows in
    // view the limit below is 5000 + 10 = 5010, besides the last row.
    const QList<int> middle =
        large.builtRows([&large] { large.scrollBar()->setValue(5000 * PdfPageRowDelegate::kRowHeight); });
    QVERIFY(!middle.isEmpty());
    QCOMPARE(middle.first(), 5000);
    for (int row : middle)
        QVERIFY2(row <= 5000 + viewportHeight / PdfPageRowDelegate::kRowHeight || row == 9999,
                 qPrintable(QString::number(row)));
    QCOMPARE(large.sidebar->rowGeometry(5001).top() - large.sidebar->list()->y(), 0);
}

void TestPdfSidebar::scrollPositionSurvivesRebuilds()
{
    SidebarScene scene(false, 500, 1);
    // The extra 10 pixels leave a row cut at the top, so a list that snapped to whole rows would
    // not keep this position.
    scene.scrollBar()->setValue(300 * PdfPageRowDelegate::kRowHeight + 10);
    const int position = scene.scrollBar()->value();
    // Confirms that the scroll bar accepted the value and did not clamp it, before the checks that
    // rely on it.
    QCOMPARE(position, 300 * PdfPageRowDelegate::kRowHeight + 10);
    // Pages 2 and 250 lie above the rows in view and 499 below them, so a list that followed the
    // current page would move either way.
    for (qint64 current : {qint64(2), qint64(250), qint64(499)}) {
        scene.inputs.currentPage = current;
        scene.rebuild();
        QCOMPARE(scene.scrollBar()->value(), position);
    }
    scene.theme = Theme::dark();
    scene.rebuild();
    QCOMPARE(scene.scrollBar()->value(), position);
    // A count reported later grows the list in place.
    scene.inputs.pageCount = 800;
    scene.rebuild();
    QCOMPARE(scene.scrollBar()->value(), position);
    QCOMPARE(scene.sidebar->header()->text(), QStringLiteral("Páginas (800)"));
}

void TestPdfSidebar::listNeverScrollsByItself()
{
    SidebarScene scene(false, 500, 1);
    scene.inputs.currentPage = 400;  // the current page far out of view
    scene.rebuild();
    QCOMPARE(scene.scrollBar()->value(), 0);

    // Clicking a row cut by the bottom edge does not bring it into view either.
    const int viewportHeight = scene.sidebar->list()->viewport()->height();
    const qint64 lastVisible = viewportHeight / PdfPageRowDelegate::kRowHeight + 1;
    const QRect row = scene.sidebar->rowGeometry(lastVisible);
    QVERIFY(row.bottom() > scene.sidebar->list()->geometry().bottom());
    QWidget* viewport = scene.sidebar->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(scene.sidebar, row.topLeft() + QPoint(60, 3)));
    QCOMPARE(scene.selected, QList<qint64>{lastVisible});
    QCOMPARE(scene.scrollBar()->value(), 0);
    // Nor does the click take the focus.
    QVERIFY(!scene.sidebar->list()->hasFocus());
}

void TestPdfSidebar::keysChooseAPage_data()
{
    QTest::addColumn<qint64>("currentPage");
    QTest::addColumn<int>("scrolledRows");  // the list scrolled this far down before Tab
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<qint64>>("chosen");
    QTest::addColumn<qint64>("keyboardPage");  // the row the keyboard ends on

    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    const int enter = Qt::Key_Return;
    // The list's viewport holds ten rows (see keysChooseAPage).
    QTest::newRow("Enter on the current page") << qint64(3) << 0 << QList<int>{enter} << QList<qint64>{3} << qint64(3);
    QTest::newRow("Down, Down, Enter") << qint64(3) << 0 << QList<int>{down, down, enter} << QList<qint64>{5}
                                       << qint64(5);
    QTest::newRow("Up past the first row")
        << qint64(2) << 0 << QList<int>{up, up, up, int(Qt::Key_Space)} << QList<qint64>{1} << qint64(1);
    QTest::newRow("keypad Enter twice") << qint64(7) << 0 << QList<int>{int(Qt::Key_Enter), down, int(Qt::Key_Enter)}
                                        << QList<qint64>{7, 8} << qint64(8);
    QTest::newRow("moving alone chooses nothing")
        << qint64(3) << 0 << QList<int>{down, up, down} << QList<qint64>{} << qint64(4);
    QTest::newRow("End, Enter") << qint64(1) << 0 << QList<int>{int(Qt::Key_End), enter} << QList<qint64>{500}
                                << qint64(500);
    QTest::newRow("End, Home") << qint64(1) << 0 << QList<int>{int(Qt::Key_End), int(Qt::Key_Home)} << QList<qint64>{}
                               << qint64(1);
    QTest::newRow("Page Down") << qint64(1) << 0 << QList<int>{int(Qt::Key_PageDown), enter} << QList<qint64>{11}
                               << qint64(11);
    QTest::newRow("Page Up near the top")
        << qint64(4) << 0 << QList<int>{int(Qt::Key_PageUp)} << QList<qint64>{} << qint64(1);
    QTest::newRow("current page out of view: the top row in view")
        << qint64(400) << 0 << QList<int>{enter} << QList<qint64>{1} << qint64(1);
    QTest::newRow("scrolled down: the top row in view")
        << qint64(2) << 100 << QList<int>{down, enter} << QList<qint64>{102} << qint64(102);
}

// Tab brings the keyboard to the list on a row in view; the arrows, Page Up and Down, Home and
// End move it, bringing its row into view, and Enter or Space choose its page.
void TestPdfSidebar::keysChooseAPage()
{
    QFETCH(qint64, currentPage);
    QFETCH(int, scrolledRows);
    QFETCH(QList<int>, keys);
    QFETCH(QList<qint64>, chosen);
    QFETCH(qint64, keyboardPage);
    SidebarScene scene(false, 500, currentPage);
    PdfPageListView* list = scene.sidebar->list();
    scene.sidebar->resize(PdfSidebar::kWidth, list->y() + 10 * PdfPageRowDelegate::kRowHeight);
    QCOMPARE(list->viewport()->height(), 10 * PdfPageRowDelegate::kRowHeight);
    scene.scrollBar()->setValue(scrolledRows * PdfPageRowDelegate::kRowHeight);
    QVERIFY(scene.tabIntoTheList());

    for (int key : keys)
        QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(scene.selected, chosen);
    QCOMPARE(list->keyboardRow(), int(keyboardPage - 1));
    // The keyboard's row is in view.
    const QRect row = scene.sidebar->rowGeometry(keyboardPage);
    QVERIFY2(list->geometry().contains(row), qPrintable(QStringLiteral("row at %1").arg(row.top())));
    // Choosing leaves the highlight to the current page, which the page's rebuild moves.
    QCOMPARE(accessiblySelectedPages(scene.sidebar), currentPage <= 500 ? QList<qint64>{currentPage} : QList<qint64>{});
}

// The ring: 3 pixels of the primary colour just inside the keyboard's row, then 1 of the surface
// colour; drawn only while the list has the focus that Tab gave it.
void TestPdfSidebar::focusRingMarksTheKeyboardRowOnlyWhileTheKeyboardHasTheList()
{
    SidebarScene scene(false, 12, 2);
    const Theme& theme = scene.theme;
    PdfPageListView* list = scene.sidebar->list();
    // A point on the ring's left side and one on its inner edge, in the middle of the row of `page`.
    auto ringAt = [&](qint64 page) {
        const QImage image = scene.grab();
        const QRect row = scene.sidebar->rowGeometry(page);
        const int inset = PdfPageRowDelegate::kFocusRingInset;
        return qMakePair(image.pixelColor(row.left() + inset + 1, row.center().y()),
                         image.pixelColor(row.left() + inset + 3, row.center().y()));
    };
    const QColor selectedSurface = theme.colors.primaryContainer();
    const QColor background = scene.sidebar->background();
    QCOMPARE(ringAt(2), qMakePair(selectedSurface, selectedSurface));

    QVERIFY(scene.tabIntoTheList());
    QVERIFY(list->showsFocusRing());
    QCOMPARE(ringAt(2), qMakePair(theme.colors.primary(), theme.colors.surface()));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(ringAt(2), qMakePair(selectedSurface, selectedSurface));
    QCOMPARE(ringAt(3), qMakePair(theme.colors.primary(), theme.colors.surface()));

    // A click on a row is the mouse's: the ring goes, the focus stays.
    scene.clickRow(5);
    QVERIFY(list->hasFocus());
    QVERIFY(!list->showsFocusRing());
    QCOMPARE(ringAt(3), qMakePair(background, background));
    // Keys still move the row, without the ring: only Tab brings it back.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(ringAt(4), qMakePair(background, background));

    // Back with Tab, then away: gone.
    QVERIFY(scene.tabIntoTheList());
    QVERIFY(list->showsFocusRing());
    scene.window.setFocus(Qt::TabFocusReason);
    QVERIFY(!list->hasFocus());
    QVERIFY(!list->showsFocusRing());
    QCOMPARE(list->keyboardRow(), -1);  // no row reads as focused to assistive technology
    for (qint64 page = 1; page <= 6; ++page)
        QCOMPARE(ringAt(page).first, page == 2 ? selectedSurface : background);
}

QTEST_MAIN(TestPdfSidebar)
#include "tst_pdf_sidebar.moc"
