/*
 * Checks the widget PdfEmptyState by its colours, layout and button, using both its geometry
 * getters and pixels grabbed from a shown window. Each test builds its own EmptyScene, which puts
 * the widget over a plain backdrop and counts calls of its open callback. Rectangles from the
 * getters then tell the test which pixels to read, so they are used directly as image coordinates.
 * That works because the widget fills the window from its top-left corner.
 */
#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"
#include "support/pixel_probe.h"
#include "theme/material_button.h"

#include <QtTest>

namespace {

// Member order matters: theme must be built before window, whose constructor reads
// theme.pageBackground. The callback captures this, so a scene has to stay at the address where it
// was built.
struct EmptyScene {
    Theme theme;
    SolidBackdrop window;
    PdfEmptyState* empty;
    int opened = 0;

    explicit EmptyScene(bool dark, QSize size = QSize(900, 700))
        : theme(Theme::forDarkness(dark)),
          window(theme.pageBackground)
    {
        window.resize(size);
        empty = new PdfEmptyState(&window);
        empty->setGeometry(window.rect());
        empty->rebuild([this] { ++opened; }, theme);
        window.show();
    }
    QImage grab() { return pixels::grab(&window); }
    // No layout ties the two widgets together, so the child has to be given the new window
    // rectangle by hand; otherwise it would keep its old size.
    void resize(QSize size)
    {
        window.resize(size);
        empty->setGeometry(window.rect());
    }
};

// Values are 0xAARRGGBB, and fromRgba keeps the alpha byte, which the QColor(QRgb) constructor
// would ignore.
QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

}  // namespace

class TestPdfEmptyState : public QObject {
    Q_OBJECT

private slots:
    void coloursFollowTheTheme_data();
    void coloursFollowTheTheme();
    void discHoldsTheBadgeWithAFaintShadow();
    void switchingThemeRecolours();
    void buttonOpensOncePerPress();
    void columnIsCentredWithItsGaps();
    void longTextsWrapInANarrowWindow();
};

void TestPdfEmptyState::coloursFollowTheTheme_data()
{
    // Column names and types must match the QFETCH lines of the test, which runs once per row.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("disc");
    QTest::addColumn<QColor>("invitation");
    QTest::addColumn<QColor>("box");
    QTest::addColumn<QColor>("shortcuts");
    QTest::newRow("dark") << true << rgba(0xFF282828) << rgba(0xFFBDBDBD) << rgba(0xFF2C2C2E) << rgba(0xFFBDBDBD);
    QTest::newRow("light") << false << rgba(0xFFFFFFFF) << rgba(0xFF757575) << rgba(0xFFE5E5EA) << rgba(0xFF616161);
}

void TestPdfEmptyState::coloursFollowTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(QColor, disc);
    QFETCH(QColor, invitation);
    QFETCH(QColor, box);
    QFETCH(QColor, shortcuts);
    EmptyScene scene(dark);
    const QImage image = scene.grab();
    const QRect discRect = scene.empty->discGeometry();
    // 16 in from the left edge at mid-height lies halfway across the 32 wide ring between disc and
    // badge, so neither the badge nor the page is sampled.
    QVERIFY(pixels::near(image.pixelColor(discRect.left() + 16, discRect.center().y()), disc));
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.empty->headingGeometry(), scene.theme.pageBackground),
                         scene.theme.defaultTextColor(), 8));
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.empty->invitationGeometry(), scene.theme.pageBackground),
                         invitation, 8));
    const QRect boxRect = scene.empty->shortcutBoxGeometry();
    QVERIFY(pixels::near(image.pixelColor(boxRect.left() + 6, boxRect.center().y()), box));
    // This text sits on the box, not on the page, so its ink is measured against the box colour of
    // the current row.
    QVERIFY(pixels::near(pixels::strongestInk(image, scene.empty->shortcutTextGeometry(), box), shortcuts, 8));
}

void TestPdfEmptyState::discHoldsTheBadgeWithAFaintShadow()
{
    EmptyScene scene(false);
    const QImage image = scene.grab();
    const QRect disc = scene.empty->discGeometry();
    const QRect badge = scene.empty->badgeGeometry();
    // 93.6 is rounded up to 94, then 32 is added on both sides: 94 + 64 = 158.
    QCOMPARE(disc.size(), QSize(94 + 64, 94 + 64));  // 32 around a badge box of 93.6
    QCOMPARE(badge.topLeft() - disc.topLeft(), QPoint(32, 32));
    // The white disc shows through the badge's left eye; the head is the primary colour.
    const QPointF origin = badge.topLeft();
    QVERIFY(pixels::near(pixels::at(image, origin + QPointF(0.50 * 72, 0.60 * 72)), Qt::white));
    QVERIFY(pixels::near(pixels::at(image, origin + QPointF(0.40 * 72, 0.80 * 72)), scene.theme.colors.primary()));
    // A faint shadow, 4 lower than the disc: darker just below it, not above it.
    const QColor page = scene.theme.pageBackground;
    const QColor below = image.pixelColor(disc.center().x(), disc.bottom() + 4);
    const QColor above = image.pixelColor(disc.center().x(), disc.top() - 4);
    QVERIFY(below.lightness() < page.lightness());
    // With the check before it, this allows a drop of 1 to 11 lightness levels: visible, yet
    // faint.
    QVERIFY(page.lightness() - below.lightness() < 12);
    QVERIFY(below.lightness() < above.lightness());
}

void TestPdfEmptyState::switchingThemeRecolours()
{
    EmptyScene scene(false);
    const QRect disc = scene.empty->discGeometry();
    // Only the widget gets the dark theme; the backdrop and scene.theme stay light. So the check
    // below reads a pixel inside the disc, which the widget paints itself.
    scene.empty->rebuild([&scene] { ++scene.opened; }, Theme::dark());
    const QImage image = scene.grab();
    QVERIFY(pixels::near(image.pixelColor(disc.left() + 16, disc.center().y()), rgba(0xFF282828)));
    QCOMPARE(scene.empty->discGeometry(), disc);
    // Rebuilding must only store the callback, not run it.
    QCOMPARE(scene.opened, 0);
}

void TestPdfEmptyState::buttonOpensOncePerPress()
{
    EmptyScene scene(true);
    // This pointer is used again after the rebuild below, so the test relies on rebuild keeping
    // the same button object.
    MaterialButton* button = scene.empty->openButton();
    QCOMPARE(button->text(), QStringLiteral("Selecionar PDF do Finder"));
    QCOMPARE(button->height(), 16 + 20 + 16);
    const QPoint middle = button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    QCOMPARE(scene.opened, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    QCOMPARE(scene.opened, 3);
    // A rebuild hands the button a new callback; the old one is no longer called.
    int newer = 0;
    scene.empty->rebuild([&newer] { ++newer; }, scene.theme);
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    QCOMPARE(scene.opened, 3);
    QCOMPARE(newer, 1);
}

void TestPdfEmptyState::columnIsCentredWithItsGaps()
{
    EmptyScene scene(false);
    const QRect disc = scene.empty->discGeometry();
    const QRect heading = scene.empty->headingGeometry();
    const QRect invitation = scene.empty->invitationGeometry();
    // geometry() is relative to the button's own parent, so it is shifted by that parent's origin
    // within the empty state to be comparable with the other rectangles.
    const QRect button = scene.empty->openButton()->geometry().translated(
        scene.empty->openButton()->parentWidget()->mapTo(scene.empty, QPoint(0, 0)));
    const QRect box = scene.empty->shortcutBoxGeometry();
    // QRect::bottom() is the last row inside, top + height - 1, hence the extra - 1. A disc ending
    // on row 257 and a heading starting on row 282 leave 282 - 257 - 1 = 24 free rows.
    QCOMPARE(heading.top() - disc.bottom() - 1, 24);
    QCOMPARE(invitation.top() - heading.bottom() - 1, 8);
    QCOMPARE(button.top() - invitation.bottom() - 1, 24);
    QCOMPARE(box.top() - button.bottom() - 1, 32);
    for (const QRect& part : {disc, heading, invitation, button, box})
        QVERIFY(qAbs(part.center().x() - 450) <= 1);
    // Free space above the disc against free space below the box; one pixel of difference is
    // allowed for an odd remainder.
    QVERIFY(qAbs((disc.top()) - (700 - box.bottom() - 1)) <= 1);
    // Wide enough: the shortcut text stays on one line inside 16 / 8 of padding.
    QCOMPARE(box.height(), scene.empty->shortcutTextGeometry().height() + 16);
    // One line is about 17 tall and two are about 34, so the limit of 24 separates them.
    QVERIFY(scene.empty->shortcutTextGeometry().height() < 2 * 12);
}

void TestPdfEmptyState::longTextsWrapInANarrowWindow()
{
    EmptyScene scene(false, QSize(900, 700));
    const int oneLine = scene.empty->shortcutTextGeometry().height();
    const int invitationLine = scene.empty->invitationGeometry().height();
    // The heights are read straight after this call, so the widget has to have its new layout by
    // the time setGeometry returns. The one-line heights must be taken before it.
    scene.resize(QSize(320, 800));
    // Lines are 12 × 20/14 and 20 tall: two lines are more than one and a half.
    QVERIFY(scene.empty->shortcutTextGeometry().height() > 1.5 * oneLine);
    // For example, going from one line of 20 to two lines gives 40, above the limit of 30.
    QVERIFY(scene.empty->invitationGeometry().height() > 1.5 * invitationLine);
    const QImage image = scene.grab();
    for (const QRect& part : {scene.empty->invitationGeometry(), scene.empty->shortcutBoxGeometry()}) {
        // right() is the last column inside, so 319 is the largest value that fits.
        QVERIFY(part.left() >= 0 && part.right() < 320);
        QVERIFY(qAbs(part.center().x() - 160) <= 1);
    }
    // Nothing is painted past the window's width: the text's ink stays inside the box.
    const QRect box = scene.empty->shortcutBoxGeometry();
    const QRect ink = pixels::inkBounds(image, box, rgba(0xFFE5E5EA), 24);
    QVERIFY(box.contains(ink));
    QVERIFY(qAbs(scene.empty->discGeometry().center().x() - 160) <= 1);
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc include
// follows because the Q_OBJECT class is declared in a .cpp file rather than in a header.
QTEST_MAIN(TestPdfEmptyState)
#include "tst_pdf_empty_state.moc"
