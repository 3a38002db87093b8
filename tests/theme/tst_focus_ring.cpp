/*
 * Replays lists of focus changes and presses on a KeyboardFocusCue and compares whether the ring
 * shows at the end, then paints a FocusRing into an image and reads single pixels back. The cue
 * carries state from step to step, so the order within a list matters. Neither test needs a real
 * widget.
 */
#include "theme/focus_ring.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// The keyboard focus cue: which ways in and out of the focus show the focus ring; and the
// ring's own pixels.
class TestFocusRing : public QObject {
    Q_OBJECT

private slots:
    void cueFollowsHowTheFocusCame_data();
    void cueFollowsHowTheFocusCame();
    void ringLiesJustInsideItsBounds();
};

namespace {
// A step of the widget's focus: "in:" or "out:" with a reason, or "press".
struct Step {
    // A press has no focus reason, so the default below is simply not read for it.
    enum Kind { In, Out, Press } kind;
    Qt::FocusReason reason = Qt::OtherFocusReason;
};
}  // namespace

// QList<Step> must be known to Qt's meta-type system before it can be the type of a test column.
Q_DECLARE_METATYPE(QList<Step>)

void TestFocusRing::cueFollowsHowTheFocusCame_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("shown");

    const Step tab{Step::In, Qt::TabFocusReason};
    const Step backtab{Step::In, Qt::BacktabFocusReason};
    const Step click{Step::In, Qt::MouseFocusReason};
    const Step handedOn{Step::In, Qt::OtherFocusReason};
    const Step shortcut{Step::In, Qt::ShortcutFocusReason};
    const Step windowAway{Step::Out, Qt::ActiveWindowFocusReason};
    const Step windowBack{Step::In, Qt::ActiveWindowFocusReason};
    const Step popupOpens{Step::Out, Qt::PopupFocusReason};
    const Step popupCloses{Step::In, Qt::PopupFocusReason};
    const Step tabAway{Step::Out, Qt::TabFocusReason};
    const Step press{Step::Press};

    QTest::newRow("never focused") << QList<Step>{} << false << false;
    QTest::newRow("Tab") << QList<Step>{tab} << true << true;
    QTest::newRow("Shift+Tab") << QList<Step>{backtab} << true << true;
    QTest::newRow("a click") << QList<Step>{click} << true << false;
    QTest::newRow("handed on by the program") << QList<Step>{handedOn} << true << false;
    QTest::newRow("a shortcut") << QList<Step>{shortcut} << true << false;
    QTest::newRow("Tab, then a press") << QList<Step>{tab, press} << true << false;
    QTest::newRow("Tab, then Tab away") << QList<Step>{tab, tabAway} << false << false;
    QTest::newRow("Tab away and a click back") << QList<Step>{tab, tabAway, click} << true << false;
    // The last step is the same in this row and the next, yet the results differ: a returning
    // window does not tell how the focus first came, so the cue has to remember it.
    QTest::newRow("Tab, the window away and back") << QList<Step>{tab, windowAway, windowBack} << true << true;
    QTest::newRow("a click, the window away and back") << QList<Step>{click, windowAway, windowBack} << true << false;
    QTest::newRow("Tab, a pop-up opens and closes") << QList<Step>{tab, popupOpens, popupCloses} << true << true;
    // Nothing shows while the focus is away, even though the Tab is still remembered for the
    // return.
    QTest::newRow("Tab, while the window is away") << QList<Step>{tab, windowAway} << false << false;
    QTest::newRow("the window back without Tab before") << QList<Step>{windowBack} << true << false;
}

void TestFocusRing::cueFollowsHowTheFocusCame()
{
    QFETCH(QList<Step>, steps);
    QFETCH(bool, focused);
    QFETCH(bool, shown);
    // Each row starts with a new cue, so nothing is remembered from the row before.
    KeyboardFocusCue cue;
    for (const Step& step : steps) {
        if (step.kind == Step::In)
            cue.focusIn(step.reason);
        else if (step.kind == Step::Out)
            cue.focusOut(step.reason);
        else
            cue.pointerPressed();
    }
    // The caller passes in whether the widget has the focus; the steps only settle how it came.
    QCOMPARE(cue.isShown(focused), shown);
    QVERIFY(!cue.isShown(false));
}

void TestFocusRing::ringLiesJustInsideItsBounds()
{
    const Theme theme = Theme::dark();
    const FocusRing ring = FocusRing::of(theme);
    QCOMPARE(ring.ring, theme.colors.primary());
    QCOMPARE(ring.edge, theme.colors.surface());

    const QColor backdrop(Qt::white);
    QImage image(60, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the untouched parts can be
    // compared.
    image.fill(backdrop);
    {
        // The scope ends the painter before the image is read.
        QPainter painter(&image);
        // Covers x 10 to 49 and y 10 to 29. With a radius of 6, row 20 and column 30 cross only
        // straight sides.
        ring.paint(painter, QRectF(10, 10, 40, 20), 6);
    }
    // Across the left side: outside, 3 of the ring, 1 of the edge, then the inside untouched.
    const int y = 20;
    QCOMPARE(image.pixelColor(9, y), backdrop);
    for (int x = 10; x < 13; ++x)
        QCOMPARE(image.pixelColor(x, y), ring.ring);
    QCOMPARE(image.pixelColor(13, y), ring.edge);
    QCOMPARE(image.pixelColor(14, y), backdrop);
    QCOMPARE(image.pixelColor(30, y), backdrop);
    // The same along the top and the bottom.
    QCOMPARE(image.pixelColor(30, 10), ring.ring);
    // Mirrors the left side: 29 is the last row inside the bounds, the ring takes 27 to 29, and
    // the edge lies at 26.
    QCOMPARE(image.pixelColor(30, 29), ring.ring);
    QCOMPARE(image.pixelColor(30, 26), ring.edge);
    QCOMPARE(image.pixelColor(30, 30), backdrop);
    // The rounded corner leaves the very corner of the bounds alone.
    QCOMPARE(image.pixelColor(10, 10), backdrop);
}

QTEST_MAIN(TestFocusRing)
#include "tst_focus_ring.moc"
