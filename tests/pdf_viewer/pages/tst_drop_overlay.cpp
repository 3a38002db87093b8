/*
 * Paints the drop overlay over flat colours and checks the result pixel by pixel: the veil, the
 * disc and badge, the two texts, and that the pointer reaches what lies beneath. Each test builds
 * its own scene; positions come mostly from the overlay's own disc and badge geometry, while
 * expected colours are taken from the theme or composited over the known backdrop.
 */
#include "pdf_viewer/presentation/pages/drop_overlay.h"
#include "support/pixel_probe.h"

#include <QtTest>

namespace {

const QColor kUnderneath = QColor(0x80, 0x80, 0x80);

// The window is the Qt parent of the band and the overlay, so `overlay` is a plain pointer that
// must not be deleted and is valid only while the scene lives.
struct OverlayScene {
    SolidBackdrop window{kUnderneath};
    DropOverlay* overlay;
    Theme theme;

    explicit OverlayScene(bool dark, QSize size = QSize(800, 600)) : theme(Theme::forDarkness(dark))
    {
        window.resize(size);
        // Something under the overlay, like the toolbar, to see the veil over it.
        auto* toolbar = new SolidBackdrop(Qt::red, &window);
        toolbar->setGeometry(0, 0, size.width(), 52);
        // Created after the band, so it is stacked above it. Both exist before the window is
        // shown, which shows them too; a child added to a visible window would stay hidden.
        overlay = new DropOverlay(&window);
        overlay->setGeometry(window.rect());
        overlay->rebuild(theme);
        window.show();
    }
    QImage grab() { return pixels::grab(&window); }
    QPoint glyphPoint(qreal fx, qreal fy) const
    {
        // The fractions are of a 64-pixel glyph set 0.15 of its size inside the badge box: (0.50,
        // 0.90) lies 41.6 and 67.2 from the box's top left.
        const QPointF p = QPointF(overlay->badgeGeometry().topLeft()) + QPointF((0.15 + fx) * 64, (0.15 + fy) * 64);
        return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    }
};

}  // namespace

class TestDropOverlay : public QObject {
    Q_OBJECT

private slots:
    void veilsTheWholeWindow_data();
    void veilsTheWholeWindow();
    void discShowsThroughTheBadgeHoles_data();
    void discShowsThroughTheBadgeHoles();
    void textsInThemeColours_data();
    void textsInThemeColours();
    void columnIsCentredAndWrapsWhenNarrow();
    void letsThePointerThrough();
};

void TestDropOverlay::veilsTheWholeWindow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("veil");
    // 0.85 * 255 is 216.75, rounded to an alpha of 217: the grey of 128 ends near 19 under black
    // and near 236 under white.
    QTest::newRow("dark: black at 85 %") << true << QColor(0, 0, 0, qRound(0.85 * 255));
    QTest::newRow("light: white at 85 %") << false << QColor(255, 255, 255, qRound(0.85 * 255));
}

void TestDropOverlay::veilsTheWholeWindow()
{
    QFETCH(bool, dark);
    QFETCH(QColor, veil);
    OverlayScene scene(dark);
    const QImage image = scene.grab();
    QVERIFY(pixels::near(image.pixelColor(5, 300), pixels::over(veil, kUnderneath), 2));
    QVERIFY(pixels::near(image.pixelColor(795, 595), pixels::over(veil, kUnderneath), 2));
    // Over the toolbar too.
    QVERIFY(pixels::near(image.pixelColor(5, 20), pixels::over(veil, Qt::red), 2));
}

void TestDropOverlay::discShowsThroughTheBadgeHoles_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestDropOverlay::discShowsThroughTheBadgeHoles()
{
    QFETCH(bool, dark);
    OverlayScene scene(dark);
    const QImage image = scene.grab();
    const QColor disc = scene.theme.primaryContainerOrPrimary();
    const QColor badge = scene.theme.colors.primary();
    const QRect discRect = scene.overlay->discGeometry();
    QCOMPARE(discRect.size(), QSize(84 + 48, 84 + 48));  // 24 around a badge box of 83.2
    // 12 in from the left at mid-height is halfway through the 24-pixel margin, clear of the badge
    // box.
    QVERIFY(pixels::near(image.pixelColor(discRect.left() + 12, discRect.center().y()), disc));
    for (QPointF hole : {QPointF(0.35, 0.45), QPointF(0.65, 0.45), QPointF(0.50, 0.78), QPointF(0.50, 0.37)})
        QVERIFY2(pixels::near(image.pixelColor(scene.glyphPoint(hole.x(), hole.y())), disc),
                 qPrintable(QStringLiteral("%1,%2").arg(hole.x()).arg(hole.y())));
    // Points on the glyph itself: without them the hole checks would also pass with no badge
    // drawn.
    QVERIFY(pixels::near(image.pixelColor(scene.glyphPoint(0.25, 0.65)), badge));
    QVERIFY(pixels::near(image.pixelColor(scene.glyphPoint(0.50, 0.90)), badge));
}

void TestDropOverlay::textsInThemeColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestDropOverlay::textsInThemeColours()
{
    QFETCH(bool, dark);
    OverlayScene scene(dark);
    const QImage image = scene.grab();
    const QRect disc = scene.overlay->discGeometry();
    const QColor veiled = image.pixelColor(5, 300);
    // The title below the disc (16 below it, 32 tall), then the line below it (8 further, 20 tall).
    const QRect title(0, disc.bottom() + 1 + 16, 800, 32);
    const QRect line(0, title.bottom() + 1 + 8, 800, 20);
    QVERIFY(pixels::near(pixels::strongestInk(image, title, veiled), scene.theme.defaultTextColor(), 8));
    const QColor faded = pixels::over(withOpacity(scene.theme.defaultTextColor(), 0.7), veiled);
    QVERIFY(pixels::near(pixels::strongestInk(image, line, veiled), faded, 8));
    QVERIFY(pixels::inkBounds(image, line.adjusted(0, 20, 0, 60), veiled).isEmpty());
}

void TestDropOverlay::columnIsCentredAndWrapsWhenNarrow()
{
    OverlayScene scene(false, QSize(260, 600));
    const QImage image = scene.grab();
    const QRect disc = scene.overlay->discGeometry();
    QVERIFY(qAbs(disc.center().x() - 130) <= 1);
    const QColor veiled = image.pixelColor(2, 300);
    const QRect below(0, disc.bottom() + 1, 260, 600 - disc.bottom() - 1);
    const QRect ink = pixels::inkBounds(image, below, veiled);
    QVERIFY(ink.left() >= 0 && ink.right() < 260);
    // Two texts on more than two lines: the column is taller than 16 + 32 + 8 + 20.
    QVERIFY2(ink.height() > 32 + 8 + 20 + 10, qPrintable(QString::number(ink.height())));
    // Still centred vertically: as much room above the disc as below the last line.
    QVERIFY(qAbs((disc.top()) - (600 - ink.bottom() - 1)) <= 24);
}

void TestDropOverlay::letsThePointerThrough()
{
    OverlayScene scene(true);
    QWidget* hit = scene.window.childAt(400, 300);
    // childAt() skips widgets transparent to the mouse and returns null where no other child lies,
    // as here below the band, so null passes. The ancestor check covers the overlay's own
    // children.
    QVERIFY(hit != scene.overlay);
    QVERIFY(!hit || !scene.overlay->isAncestorOf(hit));
}

QTEST_MAIN(TestDropOverlay)
#include "tst_drop_overlay.moc"
