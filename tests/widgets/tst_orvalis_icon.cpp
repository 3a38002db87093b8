/*
 * Renders a badge, with a text tag hanging past its lower right corner, and checks its pixels and
 * its place in a layout. The glyph painter is tested apart by drawing straight into a QImage, and
 * the luminance functions that pick the tag's text colour are called directly. Slots ending in
 * _data fill the rows that the slot of the same name fetches. In the widget tests an expected
 * position is the icon's origin plus a multiple of its size s, and a change to the icon shows up
 * in the next grab.
 */
#include "support/pixel_probe.h"
#include "widgets/orvalis_icon.h"

#include <QHBoxLayout>
#include <QtTest>

namespace {

// Backdrop colour of the scenes; finding it at a point means that the badge and its tag paint
// nothing there.
const QColor kDisc = QColor::fromRgba(0xFFDAE1FF);
const QColor kBadge = QColor::fromRgba(0xFF4A5D92);
const QColor kBlueText = QColor::fromRgba(0xFF0066FF);

// Walks right along row y from fromX, inclusive, and returns the first x whose pixel is within
// tolerance of the colour, or -1 if the row ends first. The row must lie inside the image.
int firstMatching(const QImage& image, int y, int fromX, const QColor& color, int tolerance = 24)
{
    for (int x = fromX; x < image.width(); ++x)
        if (pixels::near(image.pixelColor(x, y), color, tolerance))
            return x;
    return -1;
}

struct BadgeScene {
    SolidBackdrop backdrop{kDisc};
    // A child of backdrop, which deletes it, so the scene has no delete of its own.
    OrvalisIcon* icon;
    QPoint origin{20, 20};

    BadgeScene(qreal size, const QColor& color, const QString& label)
    {
        backdrop.resize(260, 260);
        icon = new OrvalisIcon(size, color, label, &backdrop);
        icon->move(origin);
        // No layout manages the icon here, so it has to be given its hinted size by hand before
        // the backdrop is shown.
        icon->resize(icon->sizeHint());
        backdrop.show();
    }
    // Renders again on each call, so a test can alter the icon and compare pictures from before
    // and after.
    QImage grab() { return pixels::grab(&backdrop); }
};

}  // namespace

class TestOrvalisIcon : public QObject {
    Q_OBJECT

private slots:
    void tagTextFollowsLuminance_data();
    void tagTextFollowsLuminance();
    void luminanceThreshold();

    void glyphHasTransparentHoles_data();
    void glyphHasTransparentHoles();
    void glyphCutsOnlyItsOwnLayer();
    void nonSquareAreaStretchesOutlineButNotCircles();

    void takesItsBoxInLayouts_data();
    void takesItsBoxInLayouts();
    void tagHangsBeyondTheBox();
    void longerLabelGrowsTagToTheLeft();
    void tagTextColourFollowsFill_data();
    void tagTextColourFollowsFill();
    void tagPaintsOverWhatLiesThere();
    void tagFollowsTheBadge();
};

void TestOrvalisIcon::tagTextFollowsLuminance_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    QTest::newRow("white") << QColor(Qt::white) << kBlueText;
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("primary light") << kBadge << QColor(Qt::white);
    // 0xBB grey lies just below luminance 0.5, 0xBC just above.
    QTest::newRow("grey BB") << QColor(0xBB, 0xBB, 0xBB) << QColor(Qt::white);
    QTest::newRow("grey BC") << QColor(0xBC, 0xBC, 0xBC) << kBlueText;
    QTest::newRow("pale yellow") << QColor(0xFF, 0xFF, 0x80) << kBlueText;
    QTest::newRow("pure green") << QColor(0, 0xFF, 0) << kBlueText;        // 0.7152
    QTest::newRow("pure red") << QColor(0xFF, 0, 0) << QColor(Qt::white);  // 0.2126
}

void TestOrvalisIcon::tagTextFollowsLuminance()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    // Comparing rgba() looks at the 8-bit channels alone, whereas QColor's own equality also
    // depends on how the colour is stored.
    QCOMPARE(badgeTagTextColor(fill).rgba(), text.rgba());
}

void TestOrvalisIcon::luminanceThreshold()
{
    // The threshold is exclusive: exactly 0.5 still gives white text, and the next larger double
    // already gives blue.
    QCOMPARE(badgeTagTextColorForLuminance(0.5).rgba(), 0xFFFFFFFFu);
    QCOMPARE(badgeTagTextColorForLuminance(std::nextafter(0.5, 1.0)).rgba(), 0xFF0066FFu);
    QCOMPARE(relativeLuminance(Qt::white), 1.0);
    QCOMPARE(relativeLuminance(Qt::black), 0.0);
    // Channels at or below 0.03928 take the linear branch: 10/255 = 0.0392 gives 0.0392/12.92.
    QVERIFY(qAbs(relativeLuminance(QColor(10, 10, 10)) - (10.0 / 255.0) / 12.92) < 1e-9);
    // For a grey the three channel weights add up to 1, so the luminance is the linearised
    // channel: 0xBB is 187/255 = 0.7333, and ((0.7333 + 0.055) / 1.055)^2.4 is about 0.497.
    QVERIFY(qAbs(relativeLuminance(QColor(0xBB, 0xBB, 0xBB)) - 0.49693) < 1e-4);
}

void TestOrvalisIcon::glyphHasTransparentHoles_data()
{
    QTest::addColumn<QPointF>("point");  // fractions of the glyph's square
    QTest::addColumn<bool>("hole");
    QTest::newRow("left eye") << QPointF(0.35, 0.45) << true;
    QTest::newRow("right eye") << QPointF(0.65, 0.45) << true;
    QTest::newRow("nose") << QPointF(0.50, 0.78) << true;
    QTest::newRow("notch") << QPointF(0.50, 0.37) << true;
    QTest::newRow("chin") << QPointF(0.50, 0.90) << false;
    QTest::newRow("left cheek") << QPointF(0.25, 0.65) << false;
    QTest::newRow("left ear") << QPointF(0.20, 0.20) << false;
    QTest::newRow("right ear") << QPointF(0.80, 0.20) << false;
}

void TestOrvalisIcon::glyphHasTransparentHoles()
{
    QFETCH(QPointF, point);
    QFETCH(bool, hole);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DogIconPainter(kBadge).paint(painter, QSizeF(100, 100));
    painter.end();
    // Scales the fractions to the 100-pixel image, so the nose at (0.50, 0.78) is read at pixel
    // (50, 78).
    const QColor pixel = image.pixelColor(static_cast<int>(point.x() * 100), static_cast<int>(point.y() * 100));
    if (hole)
        QCOMPARE(pixel.alpha(), 0);
    else
        QCOMPARE(pixel.rgba(), kBadge.rgba());
}

void TestOrvalisIcon::glyphCutsOnlyItsOwnLayer()
{
    // Painted over a red canvas, the holes show the red and nothing around the glyph changes.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    // Moves the glyph's square to 10..110 on both axes, leaving a 10-pixel margin where (5, 5) and
    // (115, 115) must stay red.
    painter.translate(10, 10);
    DogIconPainter(kBadge).paint(painter, QSizeF(100, 100));
    painter.end();
    // Holes erased directly from the canvas would leave transparent pixels here; red proves that
    // the glyph is cut out before it reaches the canvas.
    QCOMPARE(image.pixelColor(10 + 35, 10 + 45), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10 + 50, 10 + 78), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10 + 50, 10 + 90).rgba(), kBadge.rgba());
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(image.pixelColor(115, 115), QColor(Qt::red));
}

void TestOrvalisIcon::nonSquareAreaStretchesOutlineButNotCircles()
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DogIconPainter(kBadge).paint(painter, QSizeF(200, 100));
    painter.end();
    // Points of the outline follow each axis: the left cheek at (0.25w, 0.65h) and the left
    // ear at (0.2w, 0.2h) are filled, the space between the ears at (0.5w, 0.1h) is not.
    QCOMPARE(image.pixelColor(50, 65).alpha(), 255);
    QCOMPARE(image.pixelColor(40, 20).alpha(), 255);
    QCOMPARE(image.pixelColor(100, 10).alpha(), 0);
    // The left eye's radius is 0.06 of the width (12): 10 below its centre is still the
    // hole, which a radius of 0.06 of the height (6) would have filled.
    QCOMPARE(image.pixelColor(70, 45).alpha(), 0);
    QCOMPARE(image.pixelColor(70, 55).alpha(), 0);
    // 14 below the eye's centre is past the radius of 12, so the fill is back; this bounds the
    // hole from the other side.
    QCOMPARE(image.pixelColor(70, 59).alpha(), 255);
    // Across, the eye also reaches 12 from its centre (x 58..82).
    QCOMPARE(image.pixelColor(60, 45).alpha(), 0);
    QCOMPARE(image.pixelColor(55, 45).alpha(), 255);
    // The nose (radius 0.08 w = 16) reaches down to 0.94 h.
    QCOMPARE(image.pixelColor(100, 92).alpha(), 0);
}

void TestOrvalisIcon::takesItsBoxInLayouts_data()
{
    QTest::addColumn<qreal>("size");
    QTest::addColumn<int>("side");
    // The side is 1.3 times the size, rounded up: 20 gives exactly 26, while 64 gives 83.2 and so
    // 84.
    QTest::newRow("toolbar 20") << 20.0 << 26;
    QTest::newRow("drop overlay 64") << 64.0 << 84;  // 83.2 rounded up to whole pixels
    QTest::newRow("empty state 72") << 72.0 << 94;   // 93.6
}

void TestOrvalisIcon::takesItsBoxInLayouts()
{
    QFETCH(qreal, size);
    QFETCH(int, side);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no margins or spacing, the neighbour's x equals the width that the layout gave the
    // icon.
    layout->setSpacing(0);
    auto* icon = new OrvalisIcon(size, kBadge, QStringLiteral("PDF"));
    auto* next = new QWidget;
    next->setFixedSize(10, 10);
    layout->addWidget(icon);
    layout->addWidget(next);
    // Takes up the spare width of the 300-pixel row. The row is also 200 high, so the square size
    // checked below shows that the icon does not grow with it.
    layout->addStretch();
    row.resize(300, 200);
    row.show();
    QCOMPARE(icon->geometry().size(), QSize(side, side));
    QCOMPARE(next->x(), side);  // the tag takes no room in the row
}

void TestOrvalisIcon::tagHangsBeyondTheBox()
{
    const qreal s = 72;
    BadgeScene scene(s, kBadge, QStringLiteral("PDF"));
    const QImage image = scene.grab();
    const QPointF o = scene.origin;

    // The tag's middle row: its right edge lies at 1.35 s from the box's left edge.
    const int middleRow = static_cast<int>(o.y() + 1.31 * s);
    // The scan starts at 1.25 s, in the padding right of the text, so that no letter breaks the
    // run of badge colour.
    const int right =
        pixels::lastOfRun(image, middleRow, static_cast<int>(o.x() + 1.25 * s), image.width() - 1, kBadge);
    // The last matching pixel covers right to right + 1, hence the added one; the edge is expected
    // at 20 + 1.35 * 72 = 117.2.
    QVERIFY2(qAbs(right + 1 - (o.x() + 1.35 * s)) <= 1.0, qPrintable(QString::number(right)));
    QVERIFY(right > o.x() + OrvalisIcon::boxSide(s) + 2);

    // Its bottom edge at 1.48 s from the box's top edge, below the text's baseline.
    const int column = static_cast<int>(o.x() + 1.10 * s);
    // Same scan downwards at x = 99, starting at y = 122; the edge is expected at 20 + 1.48 * 72 =
    // 126.56.
    const int bottom =
        pixels::lastOfColumnRun(image, column, static_cast<int>(o.y() + 1.43 * s), image.height() - 1, kBadge);
    QVERIFY2(qAbs(bottom + 1 - (o.y() + 1.48 * s)) <= 1.0, qPrintable(QString::number(bottom)));
    QVERIFY(bottom > o.y() + OrvalisIcon::boxSide(s) + 10);
}

void TestOrvalisIcon::longerLabelGrowsTagToTheLeft()
{
    const qreal s = 72;
    BadgeScene scene(s, kBadge, QStringLiteral("PDF"));
    const QPointF o = scene.origin;
    const int middleRow = static_cast<int>(o.y() + 1.31 * s);
    const int column = static_cast<int>(o.x() + 1.10 * s);
    // Measures the tag's left, right and bottom edges in one picture, using the same sample row
    // and column for both labels so that the results can be compared.
    auto edges = [&](const QImage& image) {
        // Starting at x = 0 finds the tag and not the badge: the row is 20 + 94.32, cut to 114,
        // while the 94-pixel box ends at row 113.
        const int left = firstMatching(image, middleRow, 0, kBadge);
        const int right =
            pixels::lastOfRun(image, middleRow, static_cast<int>(o.x() + 1.25 * s), image.width() - 1, kBadge);
        const int bottom =
            pixels::lastOfColumnRun(image, column, static_cast<int>(o.y() + 1.43 * s), image.height() - 1, kBadge);
        return std::make_tuple(left, right, bottom);
    };
    // Taken before setInputs changes the label, since the old picture cannot be rendered
    // afterwards.
    const auto [left, right, bottom] = edges(scene.grab());
    scene.icon->setInputs(s, kBadge, QStringLiteral("PDF PDF"));
    const auto [longLeft, longRight, longBottom] = edges(scene.grab());
    // An unchanged right and bottom edge show that the tag is anchored at its lower right corner,
    // so extra text can only push the left edge out.
    QCOMPARE(longRight, right);
    QCOMPARE(longBottom, bottom);
    QVERIFY2(longLeft < left - 20, qPrintable(QStringLiteral("%1 -> %2").arg(left).arg(longLeft)));
}

void TestOrvalisIcon::tagTextColourFollowsFill_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("absent");
    QTest::newRow("white badge, blue text") << QColor(Qt::white) << kBlueText << QColor(Qt::white);
    QTest::newRow("dark badge, white text") << kBadge << QColor(Qt::white) << kBlueText;
}

void TestOrvalisIcon::tagTextColourFollowsFill()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    QFETCH(QColor, absent);
    const qreal s = 72;
    BadgeScene scene(s, fill, QStringLiteral("PDF"));
    const QImage image = scene.grab();
    // tagRect is relative to the icon's box; the translation brings it into the coordinates of the
    // grabbed backdrop.
    const QRectF tag = OrvalisIcon::tagRect(s, QStringLiteral("PDF"), scene.icon->font()).translated(scene.origin);
    // Trims about 8.6 pixels from the left and right and 2.2 from the top and bottom, keeping the
    // backdrop and the tag's blended outline out of the counts.
    const QRect inside = tag.adjusted(0.12 * s, 0.03 * s, -0.12 * s, -0.03 * s).toRect();
    // Smoothed letter edges mix text and fill colours, so only a minimum number of close matches
    // is asked for.
    QVERIFY(pixels::count(image, inside, text, 30) > 20);
    // On the white badge the absent colour is the fill itself and covers the tag, so the zero
    // count applies only where the two differ.
    if (absent != fill)
        QCOMPARE(pixels::count(image, inside, absent, 30), 0);
}

void TestOrvalisIcon::tagPaintsOverWhatLiesThere()
{
    const qreal s = 72;
    SolidBackdrop backdrop(kDisc);
    backdrop.resize(260, 260);
    const QPoint origin(20, 20);
    // Another part of the parent, lying where the tag hangs out of the badge's box.
    auto* beneath = new SolidBackdrop(Qt::green, &backdrop);
    // Covers 80 to 139 relative to the icon's origin, so it overlaps the corner of the 94-pixel
    // box and the whole area beyond it that the tag reaches.
    beneath->setGeometry(QRect(origin + QPoint(80, 80), QSize(60, 60)));
    // Created after the green widget, and so stacked above it, as Qt places later siblings on top.
    auto* icon = new OrvalisIcon(s, kBadge, QStringLiteral("PDF"), &backdrop);
    icon->setGeometry(QRect(origin, icon->sizeHint()));
    backdrop.show();
    const QImage image = pixels::grab(&backdrop);
    const int middleRow = static_cast<int>(origin.y() + 1.31 * s);
    // 20 + 1.32 * 72 gives x = 115, just outside the box, whose last column is 113, and over the
    // green widget; badge colour here can only come from the tag.
    QCOMPARE(image.pixelColor(static_cast<int>(origin.x() + 1.32 * s), middleRow).rgba(), kBadge.rgba());
    // Offset 135 is still on the green widget but past the tag's edges at 97.2 and 106.56, so the
    // tag must not cover more than its own area.
    QCOMPARE(image.pixelColor(origin.x() + 135, origin.y() + 135), QColor(Qt::green));
}

void TestOrvalisIcon::tagFollowsTheBadge()
{
    const qreal s = 20;
    BadgeScene scene(s, kBadge, QStringLiteral("PDF"));
    const QPoint moved(100, 120);
    scene.icon->move(moved);
    const QImage image = scene.grab();
    // The middle of the tag's right padding, now relative to the new position.
    const QPoint tagPoint(moved.x() + static_cast<int>(1.35 * s - 0.08 * s), moved.y() + static_cast<int>(1.31 * s));
    QVERIFY(pixels::near(image.pixelColor(tagPoint), kBadge, 24));
    // The tag's old place must show the backdrop again, or moving the badge would leave a copy of
    // the tag behind.
    QVERIFY(pixels::near(pixels::at(image, QPointF(scene.origin) + QPointF(1.3 * s, 1.31 * s)), kDisc, 2));

    // The tag is painted outside the icon's box, so hiding the icon has to remove it there as
    // well.
    scene.icon->hide();
    const QImage hidden = scene.grab();
    QVERIFY(pixels::near(hidden.pixelColor(tagPoint), kDisc, 2));
}

// The moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestOrvalisIcon)
#include "tst_orvalis_icon.moc"
