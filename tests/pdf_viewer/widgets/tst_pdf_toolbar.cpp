/*
 * Checks a toolbar widget from outside: its layout, colours, wording, accessible state, page entry
 * and drop-down menu. A test builds a scene, edits the scene's inputs and calls rebuild(), which
 * hands the inputs, fresh callbacks and the theme to the bar. It then reads widget geometry and
 * properties, or samples pixels from a grab of the window. Clicks and keys travel the other way:
 * the bar runs a callback, and the scene logs it in `calls` or `submitted`. The callbacks change
 * no input, so the bar shows new state after a test edits the inputs and rebuilds.
 */
#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"
#include "support/pixel_probe.h"
#include "theme/divider_line.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/popup_menu.h"
#include "theme/surface_box.h"
#include "theme/text_label.h"

#include <QAccessible>
#include <QtTest>
#include <optional>

namespace {

QColor rgba(QRgb value)
{
    // fromRgba keeps the alpha byte, where QColor's constructor from a QRgb ignores it. The
    // 0xDD000000 text colour below depends on this: without its alpha it would blend as solid
    // black.
    return QColor::fromRgba(value);
}

// A toolbar across the top of a plain window, recording every callback it runs.
struct ToolbarScene {
    // Declared before `window` because members are initialised in declaration order and the
    // window's colour is read from the theme.
    Theme theme;
    SolidBackdrop window;
    // A child of `window`, which deletes it with the scene, so nothing here may delete it.
    PdfToolbar* toolbar;
    // Kept between rebuilds: a test changes one field and calls rebuild(), and the other fields
    // stay as they were.
    PdfToolbarInputs inputs;
    // Callback names in the order they ran. Comparing the whole list therefore also catches a
    // callback that ran twice or one that should not have run.
    QStringList calls;
    QList<qint64> submitted;

    // An invalid `backdrop`, the default, stands for the theme's page background. The first build
    // runs before the window is shown and without a file name, so a new scene starts in the state
    // with no document.
    explicit ToolbarScene(bool dark, int width = 1200, QColor backdrop = QColor())
        : theme(Theme::forDarkness(dark)),
          window(backdrop.isValid() ? backdrop : theme.pageBackground)
    {
        window.resize(width, 500);
        toolbar = new PdfToolbar(&window);
        toolbar->setGeometry(0, 0, width, PdfToolbar::kHeight);
        rebuild();
        window.show();
    }

    // Every callback captures `this`, so the scene has to stay at one address while the bar can
    // still call back; the tests keep it as a local variable and do not copy it.
    PdfToolbarCallbacks callbacks()
    {
        // The inner lambda stores just the pointer to the name. That holds because each caller
        // passes a string literal, which lives as long as the program.
        auto record = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        PdfToolbarCallbacks c;
        c.onToggleSidebar = record("toggleSidebar");
        c.onOpen = record("open");
        c.onResetZoom = record("resetZoom");
        c.onToggleHandTool = record("toggleHandTool");
        c.onZoomOut = record("zoomOut");
        c.onZoomIn = record("zoomIn");
        // Page numbers go to their own list, so a test can tell a submitted 0 from no submission
        // and can check that no other callback ran along with it.
        c.onPageSubmitted = [this](qint64 page) { submitted << page; };
        c.onClose = record("close");
        c.onAbout = record("about");
        c.onWebsite = record("website");
        c.onExit = record("exit");
        return c;
    }
    void rebuild() { toolbar->rebuild(inputs, callbacks(), theme); }
    // Sets the name, page and count and leaves the other inputs alone, so a zoom level or tool
    // mode set before the call is part of the same build.
    void openDocument(const QString& name = QStringLiteral("relatorio.pdf"), qint64 page = 3, qint64 count = 12)
    {
        inputs.fileName = name;
        inputs.currentPage = page;
        inputs.pageCount = count;
        rebuild();
    }
    QImage grab() { return pixels::grab(&window); }
    // Converts to window coordinates, which are the ones the grabbed image is sampled in.
    QRect inWindow(QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()); }
    // Sends the click straight to the widget, whatever lies above it. clickInWindow() instead
    // looks up the widget at a point, so it goes through whatever covers that point, such as an
    // open menu.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void clickInWindow(QPoint point)
    {
        QWidget* target = window.childAt(point);
        // On failure QVERIFY returns from this helper alone: the test is marked as failed, but the
        // calling function carries on.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, point));
    }
    // Null when no menu exists. A closed menu is still found until it is deleted, so tests that
    // follow the closing hold a QPointer.
    PopupMenu* menu() const { return window.findChild<PopupMenu*>(); }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot named with `_data` supplies the rows for
// the test of the same name. A new test must be declared here to run.
class TestPdfToolbar : public QObject {
    Q_OBJECT

private slots:
    void coloursFollowTheTheme_data();
    void coloursFollowTheTheme();
    void elementsInOrderWithTheirGaps();
    void withoutADocumentOnlyTheFixedElements();
    void titleIsCentredAndElidedWhileTheBadgeStaysWhole();
    void narrowBarKeepsTheOptionsButton_data();
    void narrowBarKeepsTheOptionsButton();
    void optionsButtonTapAreaIs38();
    void buttonsCarryTooltipsAndNames();
    void handAndSidebarButtonsFollowTheirModes();
    void handAndSidebarButtonsTellAssistiveTechnologyTheirState();
    void buttonsRunTheirCallbacks_data();
    void buttonsRunTheirCallbacks();
    void zoomPercentageAndPageCountShowTheInputs();
    void pageFieldSubmitsThroughTheRule_data();
    void pageFieldSubmitsThroughTheRule();
    void rebuildReplacesTypedText();

    void menuDropsBelowItsButton();
    void menuEntriesWithHintsAndStates_data();
    void menuEntriesWithHintsAndStates();
    void eachMenuEntryRunsItsCallbackOnceAfterClosing_data();
    void eachMenuEntryRunsItsCallbackOnceAfterClosing();
    void disabledCloseCannotBeChosen();
    void menuLook_data();
    void menuLook();
};

void TestPdfToolbar::coloursFollowTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("openFill");
    QTest::addColumn<QColor>("openOutline");
    QTest::addColumn<QColor>("openLabel");
    QTest::addColumn<QColor>("pageCount");
    QTest::addColumn<QColor>("menuIcon");
    QTest::newRow("dark") << true << rgba(0xFF282828) << rgba(0xFF383838) << rgba(0xFF484848) << rgba(0xFFFFFFFF)
                          << rgba(0xFFBDBDBD) << rgba(0xFFE0E0E0);
    // The label colour is partly transparent, while a grabbed pixel is the finished blend. Black
    // at alpha 0xDD (221 of 255) over white leaves about 34 per channel, and that is the value to
    // compare with.
    QTest::newRow("light") << false << rgba(0xFFEBECEF) << rgba(0xFFFFFFFF) << rgba(0xFFD0D0D0)
                           << pixels::over(rgba(0xDD000000), Qt::white) << rgba(0xFF616161) << rgba(0xFF424242);
}

void TestPdfToolbar::coloursFollowTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(QColor, background);
    QFETCH(QColor, openFill);
    QFETCH(QColor, openOutline);
    QFETCH(QColor, openLabel);
    QFETCH(QColor, pageCount);
    QFETCH(QColor, menuIcon);
    ToolbarScene scene(dark);
    scene.openDocument();
    const QImage image = scene.grab();
    PdfToolbar* toolbar = scene.toolbar;

    // Between the sidebar button and the Open button, and at the bar's bottom edge.
    QCOMPARE(image.pixelColor(60, 26), background);
    // The bar is 52 high, so y = 51 is its last row, and x = 1199 is the last column at the
    // default width of 1200.
    QCOMPARE(image.pixelColor(600, 51), background);
    QCOMPARE(image.pixelColor(1199, 0), background);

    const QRect open = scene.inWindow(toolbar->openButton());
    QVERIFY(pixels::near(image.pixelColor(open.left() + 8, open.center().y()), openFill));
    // Both outline samples are taken at the middle of a side, away from the corners.
    QVERIFY(pixels::near(image.pixelColor(open.left(), open.center().y()), openOutline, 3));
    QVERIFY(pixels::near(image.pixelColor(open.center().x(), open.top()), openOutline, 3));
    // The label starts after 14 of padding, the 16 icon and a gap of 8, so 38 in from the left.
    // The width also leaves out the 14 on the right, which keeps the icon and the outline from
    // being taken for label ink.
    const QRect label(open.left() + 14 + 16 + 8, open.top() + 10, open.width() - 14 - 16 - 8 - 14, 20);
    QVERIFY(pixels::near(pixels::strongestInk(image, label, openFill), openLabel, 10));
    const QRect icon(open.left() + 14, open.center().y() - 8, 16, 16);
    QVERIFY(pixels::near(pixels::strongestInk(image, icon, openFill), openLabel, 10));

    QVERIFY(
        pixels::near(pixels::strongestInk(image, scene.inWindow(toolbar->pageCountText()), background), pageCount, 10));
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.inWindow(toolbar->menuButton()), background), menuIcon, 10));

    // The zoom box and the page field share this fill. It is sampled 3 pixels in from the left
    // edge, inside the padding and clear of the text.
    const QColor fieldFill = dark ? rgba(0xFF383838) : rgba(0xFFFFFFFF);
    const QRect zoom = scene.inWindow(toolbar->zoomBox());
    QVERIFY(pixels::near(image.pixelColor(zoom.left() + 3, zoom.center().y()), fieldFill));
    QVERIFY(pixels::near(pixels::strongestInk(image, zoom, fieldFill), scene.theme.defaultTextColor(), 10));
    const QRect field = scene.inWindow(toolbar->pageField());
    QVERIFY(pixels::near(image.pixelColor(field.left() + 3, field.center().y()), fieldFill));
    QVERIFY(pixels::near(pixels::strongestInk(image, field, fieldFill), scene.theme.defaultTextColor(), 10));

    // The three dividers: 1 × 20 in the theme's divider colour.
    for (DividerLine* divider : toolbar->dividers()) {
        const QRect line = scene.inWindow(divider);
        QCOMPARE(line.size(), QSize(1, 20));
        QCOMPARE(image.pixelColor(line.center()), scene.theme.dividerColor());
        // The pixel just left of the line must be bare background, which shows that the line is
        // not painted wider than its one pixel.
        QCOMPARE(image.pixelColor(line.left() - 1, line.center().y()), background);
    }
}

void TestPdfToolbar::elementsInOrderWithTheirGaps()
{
    ToolbarScene scene(false);
    scene.openDocument();
    PdfToolbar* t = scene.toolbar;
    const QList<DividerLine*> dividers = t->dividers();
    // Each element with the gap that separates it from the one before.
    const QList<QPair<QWidget*, int>> row = {
        {t->sidebarButton(), 16}, {t->openButton(), 8}, {t->titleArea(), 16},    {t->centreButton(), 16},
        {t->handButton(), 0},     {dividers[0], 4},     {t->zoomOutButton(), 4}, {t->zoomBox(), 0},
        {t->zoomInButton(), 0},   {dividers[1], 8},     {t->pageField(), 8},     {t->pageCountText(), 0},
        {dividers[2], 8},         {t->menuButton(), 8},
    };
    // The first free x after the previous element. It starts at 0, so the first gap, 16, is the
    // bar's side padding. QRect::right() is the last pixel inside the rectangle, hence the + 1 at
    // the end of the loop.
    int x = 0;
    for (const auto& [widget, gap] : row) {
        QVERIFY2(widget->isVisible(), widget->metaObject()->className());
        QCOMPARE(widget->x(), x + gap);
        // Elements of different heights share one centre line: the 28-high field sits at y = 12
        // and the 20-high divider at y = 16, and both give 26, half of 52.
        QCOMPARE(widget->y() + widget->height() / 2, PdfToolbar::kHeight / 2);
        x = widget->geometry().right() + 1;
    }
    // The row has to end 16 before the right edge, at 1184 for this width, so the title area must
    // have taken up all the width the other elements left.
    QCOMPARE(x, t->width() - 16);
    QCOMPARE(t->height(), 52);
    QCOMPARE(t->pageField()->size(), QSize(44, 28));
    // The page count has 6 of padding on each side of its text.
    QCOMPARE(t->pageCountText()->width(), qCeil(t->pageCountText()->naturalWidth()) + 12);
    // The zoom box: 8 of padding left and right, 4 above and below.
    QCOMPARE(t->zoomBox()->width(), qCeil(t->zoomText()->naturalWidth()) + 16);
    // Text measures are fractional, so they are rounded up before the whole-pixel padding is
    // added; rounding down could cut the text.
    QCOMPARE(t->zoomBox()->height(), qCeil(t->zoomText()->lineHeight()) + 8);
    // The Open button: 14 | icon 16 | 8 | label | 14 wide, 10 + 20 + 10 high.
    QCOMPARE(t->openButton()->height(), 40);
}

void TestPdfToolbar::withoutADocumentOnlyTheFixedElements()
{
    ToolbarScene scene(false);
    // The file name stays unset, and that alone decides whether the document elements show. The
    // second half of the test is the reverse case: a name with a count of 0 shows them.
    scene.inputs.pageCount = 7;  // no document open, whatever the count says
    scene.rebuild();
    PdfToolbar* t = scene.toolbar;
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{t->centreButton(), t->handButton(), t->zoomOutButton(), t->zoomBox(),
                                         t->zoomInButton(), t->pageField(), t->pageCountText()})
        QVERIFY(!hidden->isVisible());
    // isVisible() is also false when a parent is hidden. The scene has shown its window, so here
    // it tells about the divider itself.
    for (DividerLine* divider : t->dividers())
        QVERIFY(!divider->isVisible());
    QCOMPARE(t->titleArea()->title(), QStringLiteral("Orvalis Viewer"));
    // Hidden elements must give up their gaps too: the title follows the Open button by 16, and
    // the options button follows the title by 16, not by the 8 it has after the last divider.
    QCOMPARE(t->titleArea()->x(), t->openButton()->geometry().right() + 1 + 16);
    QCOMPARE(t->menuButton()->x(), t->titleArea()->geometry().right() + 1 + 16);
    QCOMPARE(t->menuButton()->geometry().right() + 1, t->width() - 16);

    // A document whose count is not yet known shows every document element, "1" and "/ 0".
    scene.inputs.fileName = QStringLiteral("novo.pdf");
    scene.inputs.currentPage = 1;
    scene.inputs.pageCount = 0;
    scene.rebuild();
    QVERIFY(t->pageField()->isVisible() && t->zoomBox()->isVisible() && t->handButton()->isVisible());
    QCOMPARE(t->pageField()->text(), QStringLiteral("1"));
    QCOMPARE(t->pageCountText()->text(), QStringLiteral("/ 0"));
}

void TestPdfToolbar::narrowBarKeepsTheOptionsButton_data()
{
    QTest::addColumn<int>("width");
    // The narrow widths make groups compete for room; 1200 is the control at which everything
    // fits.
    for (int width : {480, 560, 616, 1200})
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

void TestPdfToolbar::narrowBarKeepsTheOptionsButton()
{
    QFETCH(int, width);
    const QString name = QStringLiteral("relatorio anual de atividades 2024.pdf");
    ToolbarScene scene(false, width);
    scene.openDocument(name, 3, 120);
    PdfToolbar* t = scene.toolbar;
    const QList<DividerLine*> d = t->dividers();
    // The document elements in the groups that give way together, nearest the title
    // first, each with the gaps around its divider.
    struct Group {
        // The gaps are those of the full row: 4 before the first divider and 4 after it, then 8
        // and 8 for the other two. If that spacing changes, these sums must change with it.
        QList<QWidget*> widgets;
        int gaps;
    };
    const QList<Group> groups = {
        {{t->centreButton(), t->handButton(), d[0]}, 4 + 4},
        {{t->zoomOutButton(), t->zoomBox(), t->zoomInButton(), d[1]}, 8 + 8},
        {{t->pageField(), t->pageCountText(), d[2]}, 8 + 8},
    };
    // Reads one flag per group from its first widget and checks that the rest agree, since half a
    // group on show would be an error the flags alone could not reveal.
    auto shownGroups = [&] {
        QList<bool> shown;
        for (const Group& group : groups) {
            shown << group.widgets.first()->isVisible();
            // On failure QCOMPARE expands to a plain `return;`, which would not compile in a
            // lambda that returns a list. The inner lambda returns void, so the macro fits; a
            // failure is still recorded.
            for (QWidget* widget : group.widgets)
                [&] { QCOMPARE(widget->isVisible(), shown.last()); }();
        }
        return shown;
    };
    // The flags run from the group nearest the title to the one nearest the options button. The
    // loop below accepts four patterns: all hidden, only the last shown, the last two shown, or
    // all shown.
    const QList<bool> shown = shownGroups();
    // Only the groups nearest the title give way, and each only when the title, down to
    // its badge, leaves no room for it.
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY(!shown[i - 1] || shown[i]);
    // How much the title could still shrink before it reaches its minimum width.
    const int spare = t->titleArea()->width() - t->titleArea()->minimumSizeHint().width();
    // The hidden group farthest from the title is the next that would come back; -1 means none is
    // hidden. It may stay hidden only if its widgets and gaps need more than the spare width. With
    // 100 spare, for example, a group needing 90 should have been shown.
    const qsizetype lastHidden = shown.lastIndexOf(false);
    if (lastHidden >= 0) {
        int groupWidth = groups[lastHidden].gaps;
        for (QWidget* widget : groups[lastHidden].widgets)
            groupWidth += widget->width();
        QVERIFY2(spare < groupWidth,
                 qPrintable(QStringLiteral("%1 spare for a group of %2").arg(spare).arg(groupWidth)));
    }
    // At the narrower widths the name must already be shortened, even where no group had to go.
    if (width == 1200)
        QVERIFY(!shown.contains(false));
    else
        QVERIFY(t->titleArea()->shownText() != name);  // the title gave way first
    QVERIFY(t->titleArea()->width() >= t->titleArea()->minimumSizeHint().width());

    // What shows lies in order inside the padding, and the options button ends the row.
    const QList<QWidget*> order = {t->sidebarButton(),
                                   t->openButton(),
                                   t->titleArea(),
                                   t->centreButton(),
                                   t->handButton(),
                                   d[0],
                                   t->zoomOutButton(),
                                   t->zoomBox(),
                                   t->zoomInButton(),
                                   d[1],
                                   t->pageField(),
                                   t->pageCountText(),
                                   d[2],
                                   t->menuButton()};
    // The right edge reached so far, exclusive. The loop asks for "at or after" and not for exact
    // gaps, because the gaps depend on which groups are hidden.
    int right = PdfToolbar::kSidePadding;
    for (QWidget* widget : order) {
        if (!widget->isVisible())
            continue;
        QVERIFY2(widget->x() >= right, widget->metaObject()->className());
        right = widget->geometry().right() + 1;
    }
    QVERIFY(t->menuButton()->isVisible());
    QCOMPARE(t->menuButton()->geometry().right() + 1, width - PdfToolbar::kSidePadding);
    const QImage image = scene.grab();
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.inWindow(t->menuButton()), rgba(0xFFEBECEF)),
                         rgba(0xFF424242), 10));
    scene.click(t->menuButton());
    QVERIFY(scene.menu());

    // Widened again, every group comes back.
    scene.window.resize(1200, 500);
    // The scene places the bar by hand, so resizing the window does not resize it. There is no
    // rebuild here either: the resize alone must bring the groups back.
    t->resize(1200, PdfToolbar::kHeight);
    QVERIFY(!shownGroups().contains(false));
    QCOMPARE(t->menuButton()->geometry().right() + 1, 1200 - PdfToolbar::kSidePadding);
}

void TestPdfToolbar::optionsButtonTapAreaIs38()
{
    ToolbarScene scene(false);
    IconButton* menu = scene.toolbar->menuButton();
    QCOMPARE(menu->size(), QSize(38, 38));  // the 22 icon with 8 on every side
    // The hover event is made by hand, so the result does not depend on where the real pointer is.
    // It carries the same point, the button's centre, in button, window and screen coordinates.
    QEnterEvent enter(QPointF(19, 19), QPointF(menu->mapTo(&scene.window, QPoint(19, 19))),
                      QPointF(menu->mapToGlobal(QPoint(19, 19))));
    QCoreApplication::sendEvent(menu, &enter);
    // The hover layer fills the whole round target and nothing beyond it.
    const QRect around = scene.inWindow(menu).adjusted(-6, -6, 6, 6);
    // The search area is 50 × 50, 6 more than the button on every side, so a layer that spills
    // over would give larger bounds. The icon alone would give smaller ones, being 22 wide.
    const QRect layer = pixels::inkBounds(scene.grab(), around, rgba(0xFFEBECEF), 3);
    QCOMPARE(layer, scene.inWindow(menu));
}

void TestPdfToolbar::titleIsCentredAndElidedWhileTheBadgeStaysWhole()
{
    ToolbarScene scene(false);
    scene.openDocument(QStringLiteral("curto.pdf"));
    PdfToolbarTitle* title = scene.toolbar->titleArea();
    QCOMPARE(title->shownText(), QStringLiteral("curto.pdf"));
    // Badge, gap of 8 and text make one group centred in the area.
    const QRectF badge = title->badgeBox();
    const QRectF text = title->textRect();
    QCOMPARE(badge.size(), QSizeF(26, 26));
    // QRectF::right() is left plus width, without the missing pixel of QRect::right(), so the gap
    // needs no + 1.
    QCOMPARE(text.left() - badge.right(), 8.0);
    // Half a pixel of tolerance allows the group to be placed on whole pixels when the leftover
    // width is odd.
    QVERIFY(qAbs((badge.left() + text.right()) / 2 - title->width() / 2.0) <= 0.5);
    QImage image = scene.grab();
    const QRect badgeInWindow = badge.translated(title->mapTo(&scene.window, QPoint(0, 0))).toRect();
    // The badge box holds 26 × 26 = 676 pixels. More than 60 in the primary colour shows that it
    // is painted, without fixing its drawing.
    QVERIFY(pixels::count(image, badgeInWindow, scene.theme.colors.primary(), 8) > 60);

    const QString longName = QStringLiteral("um-nome-de-arquivo-muito-longo-que-nao-cabe-na-barra-de-ferramentas-"
                                            "de-jeito-nenhum-mesmo-com-a-janela-larga.pdf");
    scene.openDocument(longName);
    // U+2026 is the single ellipsis character, not three dots.
    QVERIFY(title->shownText().endsWith(QChar(0x2026)));
    QVERIFY(title->shownText().size() < longName.size());
    QCOMPARE(title->badgeBox().size(), QSizeF(26, 26));
    // The text must end inside the area: a shortened string alone would not prove that it fits.
    QVERIFY(title->textRect().right() <= title->width());
    image = scene.grab();
    const QRect textInWindow = title->textRect().translated(title->mapTo(&scene.window, QPoint(0, 0))).toRect();
    QVERIFY(!pixels::inkBounds(image, textInWindow, scene.toolbar->background()).isEmpty());
    // The right-hand elements keep their places.
    QCOMPARE(scene.toolbar->menuButton()->geometry().right() + 1, scene.toolbar->width() - 16);

    // Too narrow even for the name: the badge keeps its width, the text gives it all up.
    ToolbarScene narrow(false, 700);
    narrow.openDocument(longName);
    QVERIFY(narrow.toolbar->titleArea()->width() >= 26);
    QCOMPARE(narrow.toolbar->titleArea()->badgeBox().width(), 26.0);
}

void TestPdfToolbar::buttonsCarryTooltipsAndNames()
{
    ToolbarScene scene(false);
    // Set explicitly because the hand button's tooltip depends on the mode, and the list below
    // expects the inactive wording.
    scene.inputs.isHandToolActive = false;
    scene.openDocument();
    PdfToolbar* t = scene.toolbar;
    const QList<QPair<IconButton*, QString>> expected = {
        {t->sidebarButton(), QStringLiteral("Alternar Barra Lateral (Cmd + B)")},
        {t->centreButton(), QStringLiteral("Centralizar Documento (Cmd + 0 / Duplo Clique)")},
        {t->handButton(), QStringLiteral("Ativar Modo Mão / Arrasto (Tecla H)")},
        {t->zoomOutButton(), QStringLiteral("Reduzir Zoom (Cmd + -)")},
        {t->zoomInButton(), QStringLiteral("Aumentar Zoom (Cmd + +)")},
        {t->menuButton(), QStringLiteral("Menu de Opções")},
    };
    for (const auto& [button, text] : expected) {
        QCOMPARE(button->toolTip(), text);
        QCOMPARE(button->accessibleName(), text);
    }
    QCOMPARE(t->openButton()->text(), QStringLiteral("Abrir PDF"));
    QCOMPARE(t->openButton()->accessibleName(), QStringLiteral("Abrir PDF"));
    QCOMPARE(t->openButton()->iconName(), QStringLiteral("folder_open"));
    QCOMPARE(t->menuButton()->iconName(), QStringLiteral("menu"));
    // The menu icon is 22 while the other buttons use 20; with 8 on every side it makes the 38 tap
    // area.
    QCOMPARE(t->menuButton()->iconSize(), 22.0);
    for (IconButton* button :
         {t->centreButton(), t->handButton(), t->zoomOutButton(), t->zoomInButton(), t->sidebarButton()})
        QCOMPARE(button->iconSize(), 20.0);
}

void TestPdfToolbar::handAndSidebarButtonsFollowTheirModes()
{
    ToolbarScene scene(true);
    scene.inputs.isHandToolActive = true;
    scene.inputs.isSidebarVisible = true;
    scene.openDocument();
    PdfToolbar* t = scene.toolbar;
    QCOMPARE(t->handButton()->iconName(), QStringLiteral("pan_tool_alt"));
    QCOMPARE(t->handButton()->effectiveIconColor(), scene.theme.colors.primary());
    QCOMPARE(t->handButton()->toolTip(), QStringLiteral("Modo Mão Ativo (Tecla H)"));
    QCOMPARE(t->sidebarButton()->iconName(), QStringLiteral("view_sidebar_outlined"));
    QImage image = scene.grab();
    // Looks at the painted icon as well, since a correct colour property does not prove that the
    // button was drawn again with it.
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.inWindow(t->handButton()), t->background()),
                         scene.theme.colors.primary(), 10));

    // The same bar is rebuilt with both modes off, so this also checks that a rebuild replaces the
    // icon, colour and tooltip of the earlier state.
    scene.inputs.isHandToolActive = false;
    scene.inputs.isSidebarVisible = false;
    scene.rebuild();
    QCOMPARE(t->handButton()->iconName(), QStringLiteral("touch_app"));
    QCOMPARE(t->handButton()->effectiveIconColor(), scene.theme.defaultIconColor());
    QCOMPARE(t->handButton()->toolTip(), QStringLiteral("Ativar Modo Mão / Arrasto (Tecla H)"));
    QCOMPARE(t->sidebarButton()->iconName(), QStringLiteral("menu_open"));
    image = scene.grab();
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.inWindow(t->handButton()), t->background()),
                         scene.theme.defaultIconColor(), 10));
}

// Whether an assistive technology reads `button` as a toggle that is on (Qt presents a
// checkable button as a check box).
static std::optional<bool> accessibleOnState(QWidget* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    // Three answers are possible: no value for a button that is not a toggle (or has no accessible
    // interface), otherwise on or off. A plain button is thus not mistaken for a toggle that is
    // off.
    if (!accessible || !accessible->state().checkable)
        return std::nullopt;
    return bool(accessible->state().checked);
}

void TestPdfToolbar::handAndSidebarButtonsTellAssistiveTechnologyTheirState()
{
    ToolbarScene scene(false);
    scene.inputs.isHandToolActive = true;
    scene.inputs.isSidebarVisible = false;
    scene.openDocument();
    PdfToolbar* t = scene.toolbar;
    QCOMPARE(accessibleOnState(t->handButton()), std::optional<bool>(true));
    QCOMPARE(accessibleOnState(t->sidebarButton()), std::optional<bool>(false));
    QCOMPARE(accessibleOnState(t->zoomInButton()), std::nullopt);  // a plain button

    // A click asks for the change; the state follows the next build, not the click.
    scene.click(t->handButton());
    scene.click(t->sidebarButton());
    QCOMPARE(scene.calls, (QStringList{"toggleHandTool", "toggleSidebar"}));
    // A checkable Qt button normally flips on a click by itself. These checks fail if that flip is
    // left in place, because the bar would then report a mode that the inputs do not have.
    QCOMPARE(accessibleOnState(t->handButton()), std::optional<bool>(true));
    QCOMPARE(accessibleOnState(t->sidebarButton()), std::optional<bool>(false));

    scene.inputs.isHandToolActive = false;
    scene.inputs.isSidebarVisible = true;
    scene.rebuild();
    QCOMPARE(accessibleOnState(t->handButton()), std::optional<bool>(false));
    QCOMPARE(accessibleOnState(t->sidebarButton()), std::optional<bool>(true));
}

void TestPdfToolbar::buttonsRunTheirCallbacks_data()
{
    // The rows name the button by a string, because the data function runs before any scene, and
    // so any widget, exists.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("callback");
    QTest::newRow("sidebar") << "sidebar"
                             << "toggleSidebar";
    QTest::newRow("open") << "open"
                          << "open";
    QTest::newRow("centre") << "centre"
                            << "resetZoom";
    QTest::newRow("hand") << "hand"
                          << "toggleHandTool";
    QTest::newRow("zoom out") << "zoomOut"
                              << "zoomOut";
    QTest::newRow("zoom in") << "zoomIn"
                             << "zoomIn";
}

void TestPdfToolbar::buttonsRunTheirCallbacks()
{
    QFETCH(QString, button);
    QFETCH(QString, callback);
    ToolbarScene scene(false);
    scene.openDocument();
    PdfToolbar* t = scene.toolbar;
    // The keys must match the names in the data rows: QMap::value() returns a null pointer for an
    // unknown key, and click() uses the pointer unchecked.
    const QMap<QString, QWidget*> buttons = {
        {"sidebar", t->sidebarButton()}, {"open", t->openButton()},       {"centre", t->centreButton()},
        {"hand", t->handButton()},       {"zoomOut", t->zoomOutButton()}, {"zoomIn", t->zoomInButton()},
    };
    scene.click(buttons.value(button));
    QCOMPARE(scene.calls, QStringList{callback});
    QVERIFY(!scene.menu());
}

void TestPdfToolbar::zoomPercentageAndPageCountShowTheInputs()
{
    ToolbarScene scene(false);
    // 0.125 is 12.5 %, and "13%" shows that a half is rounded up. The value is exact in binary, so
    // no representation error decides the result.
    scene.inputs.zoomLevel = 0.125;
    scene.openDocument(QStringLiteral("a.pdf"), 7, 240);
    QCOMPARE(scene.toolbar->zoomText()->text(), QStringLiteral("13%"));
    QCOMPARE(scene.toolbar->pageCountText()->text(), QStringLiteral("/ 240"));
    QCOMPARE(scene.toolbar->pageField()->text(), QStringLiteral("7"));
    const int boxBefore = scene.toolbar->zoomBox()->width();
    scene.inputs.zoomLevel = 2.5;
    scene.rebuild();
    QCOMPARE(scene.toolbar->zoomText()->text(), QStringLiteral("250%"));
    // The box is sized to its text, and what follows it moves along.
    QVERIFY(scene.toolbar->zoomBox()->width() > boxBefore);
    QCOMPARE(scene.toolbar->zoomInButton()->x(), scene.toolbar->zoomBox()->geometry().right() + 1);
}

void TestPdfToolbar::pageFieldSubmitsThroughTheRule_data()
{
    QTest::addColumn<QString>("typed");
    // A list rather than a number, so that an empty list can mean "nothing submitted" and stay
    // distinct from page 0.
    QTest::addColumn<QList<qint64>>("submitted");
    QTest::newRow("4") << "4" << QList<qint64>{4};
    // The document in this test has 10 pages. The field does not limit the number to the count;
    // that is left to whoever receives the callback.
    QTest::newRow("12, beyond the count, is passed on") << "12" << QList<qint64>{12};
    QTest::newRow("0") << "0" << QList<qint64>{0};
    QTest::newRow("-1") << "-1" << QList<qint64>{-1};
    QTest::newRow("blanks around 7") << " 7 " << QList<qint64>{7};
    // The 0x prefix is understood, so 0x0A arrives as 10. The rows after this one are refused
    // whole: "7.0" is not cut to 7, nor "3a" to 3.
    QTest::newRow("hexadecimal") << "0x0A" << QList<qint64>{10};
    QTest::newRow("7.0") << "7.0" << QList<qint64>{};
    QTest::newRow("3a") << "3a" << QList<qint64>{};
    QTest::newRow("nothing") << "" << QList<qint64>{};
}

void TestPdfToolbar::pageFieldSubmitsThroughTheRule()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, submitted);
    ToolbarScene scene(false);
    scene.openDocument(QStringLiteral("a.pdf"), 3, 10);
    PageNumberField* field = scene.toolbar->pageField();
    field->setFocus();
    field->selectAll();
    // Empties the field first. It starts out showing page 3, so typing "4" without this step could
    // submit 34.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    // Typing alone must submit nothing; the number goes out on Enter.
    QCOMPARE(scene.submitted, QList<qint64>{});
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(scene.submitted, submitted);
    QVERIFY(scene.calls.isEmpty());
    // Nothing rebuilt the bar, so the typed text stays.
    QCOMPARE(field->text(), typed);
}

void TestPdfToolbar::rebuildReplacesTypedText()
{
    ToolbarScene scene(false);
    scene.openDocument(QStringLiteral("a.pdf"), 3, 10);
    PageNumberField* field = scene.toolbar->pageField();
    field->setFocus();
    // The key is added after the page already shown, so "3" becomes "39": focus set this way does
    // not select the text.
    QTest::keyClicks(field, QStringLiteral("9"));
    QCOMPARE(field->text(), QStringLiteral("39"));
    scene.inputs.currentPage = 5;  // the document scrolled on
    scene.rebuild();
    QCOMPARE(field->text(), QStringLiteral("5"));
    QTest::keyClicks(field, QStringLiteral("x"));
    scene.rebuild();  // any rebuild, even with the same page
    QCOMPARE(field->text(), QStringLiteral("5"));
    // The hint asks an on-screen keyboard for digits and filters nothing, which is why the "x"
    // typed above could enter the field.
    QCOMPARE(field->inputMethodHints() & Qt::ImhDigitsOnly, Qt::ImhDigitsOnly);
}

void TestPdfToolbar::menuDropsBelowItsButton()
{
    ToolbarScene scene(false);
    scene.openDocument();
    scene.click(scene.toolbar->menuButton());
    PopupMenu* menu = scene.menu();
    QVERIFY(menu && menu->isVisible());
    const QRect button = scene.inWindow(scene.toolbar->menuButton());
    // The button is 38 high, so the panel starts 2 below its bottom edge.
    QCOMPARE(menu->panelGeometry().top(), button.top() + 40);
    // The button sits at the right end, so the menu's right edge meets the button's.
    QCOMPARE(menu->panelGeometry().right(), button.right());
    QVERIFY(scene.window.rect().contains(menu->panelGeometry()));
    QVERIFY(scene.calls.isEmpty());
}

void TestPdfToolbar::menuEntriesWithHintsAndStates_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("documentOpen");
    QTest::newRow("light, no document") << false << false;
    QTest::newRow("light, document") << false << true;
    QTest::newRow("dark, no document") << true << false;
    QTest::newRow("dark, document") << true << true;
}

void TestPdfToolbar::menuEntriesWithHintsAndStates()
{
    QFETCH(bool, dark);
    QFETCH(bool, documentOpen);
    ToolbarScene scene(dark);
    if (documentOpen)
        scene.openDocument();
    // Opens the menu directly and uses the returned pointer; the click on the button has its own
    // test.
    PopupMenu* menu = scene.toolbar->openOptionsMenu();
    const QList<PopupMenuEntry> entries = menu->entries();
    QCOMPARE(entries.size(), 7);
    const QColor hint = dark ? rgba(0xFF9E9E9E) : rgba(0xFF757575);
    const QColor red = rgba(0xFFFF5252);
    struct Expected {
        // An empty `value` marks a divider. An invalid QColor means that the entry sets no colour
        // of its own.
        QString value, label, icon, hint;
        QColor iconColor, hintColor, labelColor;
        bool enabled;
    };
    const QList<Expected> expected = {
        {"open", "Abrir PDF...", "folder_open", "Cmd+O", scene.theme.colors.primary(), hint, QColor(), true},
        {"close", "Fechar Documento", "close", "Cmd+W", documentOpen ? red : rgba(0xFF9E9E9E), hint, QColor(),
         documentOpen},
        {"", "", "", "", QColor(), QColor(), QColor(), true},
        {"about", "Sobre o App...", "info_outline", "", QColor(), QColor(), QColor(), true},
        {"website", "Visitar Website", "open_in_new", "", QColor(), QColor(), QColor(), true},
        {"", "", "", "", QColor(), QColor(), QColor(), true},
        {"exit", "Sair do Aplicativo", "power_settings_new", "Cmd+Q", red, red, red, true},
    };
    for (int i = 0; i < entries.size(); ++i) {
        const PopupMenuEntry& entry = entries.at(i);
        const Expected& want = expected.at(i);
        // Dividers are checked for kind and height alone, as the other expected fields are just
        // fillers for them.
        if (want.value.isEmpty()) {
            QCOMPARE(entry.kind, PopupMenuEntry::Kind::Divider);
            QCOMPARE(entry.height, 16.0);
            continue;
        }
        QCOMPARE(entry.value, want.value);
        QCOMPARE(entry.label, want.label);
        QCOMPARE(entry.iconName, want.icon);
        QCOMPARE(entry.iconSize, 16.0);
        QCOMPARE(entry.iconGap, 10.0);
        QCOMPARE(entry.iconColor, want.iconColor);
        QCOMPARE(entry.hint, want.hint);
        // Size and colour of the hint are compared only where there is a hint text; the expected
        // hint colour of the other entries is not looked at.
        if (!want.hint.isEmpty()) {
            QCOMPARE(entry.hintSize, 10.0);
            QCOMPARE(entry.hintColor, want.hintColor);
        }
        QCOMPARE(entry.labelColor, want.labelColor);
        QCOMPARE(entry.enabled, want.enabled);
        QCOMPARE(entry.height, 48.0);
    }

    // What is painted: the close icon grey while dimmed, red while it can be chosen.
    const QImage image = scene.grab();
    const QRect close = menu->entryGeometry(1);
    // The icon starts 12 in from the entry's left edge and is centred on its height.
    const QRect icon(close.left() + 12, close.center().y() - 8, 16, 16);
    // The background is read from the image, in an empty corner of the entry, so the ink is
    // measured against what was really painted behind it.
    const QColor surface = image.pixelColor(close.right() - 2, close.top() + 2);
    QVERIFY(pixels::near(pixels::strongestInk(image, icon, surface), documentOpen ? red : rgba(0xFF9E9E9E), 10));
    QCOMPARE(menu->entryGeometry(6).height(), 48);
    QCOMPARE(menu->entryGeometry(2).height(), 16);
}

void TestPdfToolbar::eachMenuEntryRunsItsCallbackOnceAfterClosing_data()
{
    // Positions count the dividers too. Those are at 2 and 5, which is why the rows skip these
    // numbers.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("callback");
    QTest::newRow("open") << 0 << "open";
    QTest::newRow("close") << 1 << "close";
    QTest::newRow("about") << 3 << "about";
    QTest::newRow("website") << 4 << "website";
    QTest::newRow("exit") << 6 << "exit";
}

void TestPdfToolbar::eachMenuEntryRunsItsCallbackOnceAfterClosing()
{
    QFETCH(int, index);
    QFETCH(QString, callback);
    ToolbarScene scene(false);
    scene.openDocument();
    scene.click(scene.toolbar->menuButton());
    // The QPointer turns null when the menu is deleted, so the checks after the click can test it
    // without touching a deleted object.
    QPointer<PopupMenu> menu = scene.menu();
    QVERIFY(menu);
    scene.clickInWindow(menu->entryGeometry(index).center());
    QVERIFY(scene.calls.isEmpty());  // the menu closes first; the action follows
    QVERIFY(!menu || !menu->isVisible());
    // QTRY_COMPARE keeps the event loop running until the values match or time runs out, which
    // gives the postponed action its chance to run.
    QTRY_COMPARE(scene.calls, QStringList{callback});
    QTRY_VERIFY(menu.isNull());
    // Handles whatever is still queued, so that a second run of the callback would appear in the
    // comparison that follows.
    QCoreApplication::processEvents();
    QCOMPARE(scene.calls, QStringList{callback});
    QVERIFY(scene.submitted.isEmpty());
}

void TestPdfToolbar::disabledCloseCannotBeChosen()
{
    // No document is opened, and that is what disables the close entry at index 1.
    ToolbarScene scene(true);
    scene.click(scene.toolbar->menuButton());
    QPointer<PopupMenu> menu = scene.menu();
    QVERIFY(menu);
    scene.clickInWindow(menu->entryGeometry(1).center());
    // Tries the entry by code after trying it by mouse: choose() must refuse with false, and the
    // menu must stay open after both.
    QVERIFY(!menu->choose(1));
    QCoreApplication::processEvents();
    QVERIFY(menu && menu->isVisible());
    // Escape closes the menu without choosing, so the call list must still be empty once the menu
    // is gone.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(menu.isNull());
    QCoreApplication::processEvents();
    QVERIFY(scene.calls.isEmpty());
}

void TestPdfToolbar::menuLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestPdfToolbar::menuLook()
{
    QFETCH(bool, dark);
    // On a red backdrop nothing but the outline can pass for the outline's grey.
    ToolbarScene scene(dark, 1200, Qt::red);
    scene.openDocument();
    PopupMenu* menu = scene.toolbar->openOptionsMenu();
    const QImage image = scene.grab();
    const QRect panel = menu->panelGeometry();
    const QColor outline = dark ? rgba(0xFF484848) : rgba(0xFFE0E0E0);
    // A 1-pixel outline along the straight edges, the theme's menu surface inside it.
    QVERIFY(pixels::near(image.pixelColor(panel.left(), panel.center().y()), outline, 3));
    QVERIFY(pixels::near(image.pixelColor(panel.center().x(), panel.bottom()), outline, 3));
    // Three pixels in is past the outline and still left of the icons, which start at 12.
    QVERIFY(pixels::near(image.pixelColor(panel.left() + 3, panel.center().y() + 24), scene.theme.menuSurfaceColor()));
    // Corners of radius 10: along the bottom edge (over the backdrop, clear of the bar) the
    // outline runs straight only from about 10 in from the corner; a radius of 4 would
    // start it 4 in.
    int straightFrom = -1;
    // Walks along the bottom row from the left until a pixel has the outline's colour. If none is
    // found up to the middle, the value stays -1 and the range check below fails.
    for (int x = panel.left(); x < panel.center().x() && straightFrom < 0; ++x) {
        if (pixels::near(image.pixelColor(x, panel.bottom()), outline, 3))
            straightFrom = x - panel.left();
    }
    // A start below 10 is accepted because the arc is nearly flat near its end. With radius 10, at
    // 7 in from the corner it is 10 - √91, about 0.46 pixel, above the edge, so the bottom row is
    // already partly covered there.
    QVERIFY2(straightFrom >= 7 && straightFrom <= 10, qPrintable(QString::number(straightFrom)));
    QVERIFY(pixels::near(image.pixelColor(panel.left() + 10, panel.bottom() - 10), scene.theme.menuSurfaceColor()));
}

// Generates main() with an application object and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file and its generated code has to be
// compiled here.
QTEST_MAIN(TestPdfToolbar)
#include "tst_pdf_toolbar.moc"
