/*
 * Checks how a text label wraps, elides and centres, by comparing the sizes it reports with the
 * bounds of the non-white pixels it leaves on a white backdrop. Each test sets the text style and
 * geometry first, then shows the parent and grabs it, so the picture reflects the final layout.
 */
#include "support/pixel_probe.h"
#include "theme/text_label.h"
#include "theme/theme.h"

#include <QtTest>

namespace {
const QString kLong = QStringLiteral("Um visualizador de PDF nativo de alta performance para macOS com Modo Mão 2D");
}

class TestTextLabel : public QObject {
    Q_OBJECT

private slots:
    void wrapsWithinItsWidth();
    void elidesOnOneLine();
    void centresEachLine();
};

void TestTextLabel::wrapsWithinItsWidth()
{
    SolidBackdrop parent(Qt::white);
    parent.resize(400, 300);
    auto* label = new TextLabel(kLong, &parent);
    label->setTextStyle(Theme::light().text.bodyMedium, Theme::light().fontFamily);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A natural width above 300 rules out a single line at 200, so the wrapping checks below
    // cannot pass trivially.
    QVERIFY(label->naturalWidth() > 300);
    const int lines = label->lineCountForWidth(200);
    QVERIFY(lines >= 3);
    // Each line of this style takes 20 pixels, so three lines give 60; at width 2000 the text fits
    // on one line.
    QCOMPARE(label->heightForWidth(200), qRound(lines * 20.0));
    QCOMPARE(label->heightForWidth(2000), 20);
    label->setGeometry(10, 10, 200, label->heightForWidth(200));
    parent.show();
    const QImage image = pixels::grab(&parent);
    const QRect ink = pixels::inkBounds(image, parent.rect(), Qt::white);
    QVERIFY(QRect(10, 10, 200, label->height()).contains(ink));
    // With three lines the ink must be taller than 40, which fails if the last line is counted but
    // not painted.
    QVERIFY(ink.height() > (lines - 1) * 20);
}

void TestTextLabel::elidesOnOneLine()
{
    SolidBackdrop parent(Qt::white);
    parent.resize(400, 100);
    auto* label = new TextLabel(kLong, &parent);
    label->setTextStyle(Theme::light().text.titleMedium, Theme::light().fontFamily);
    label->setOverflow(TextLabel::Overflow::Elide);
    QVERIFY(!label->hasHeightForWidth());
    label->setGeometry(10, 10, 150, 24);
    parent.show();
    const QImage image = pixels::grab(&parent);
    const QRect ink = pixels::inkBounds(image, parent.rect(), Qt::white);
    QVERIFY(QRect(10, 10, 150, 24).contains(ink));
    QVERIFY(ink.width() > 100);  // filled up to the end with the text and its ellipsis
}

void TestTextLabel::centresEachLine()
{
    SolidBackdrop parent(Qt::white);
    parent.resize(400, 200);
    auto* label = new TextLabel(QStringLiteral("curto"), &parent);
    label->setTextStyle(Theme::light().text.bodyMedium, Theme::light().fontFamily);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(0, 0, 400, 20);
    parent.show();
    const QRect ink = pixels::inkBounds(pixels::grab(&parent), parent.rect(), Qt::white);
    // The label spans x 0 to 400, so its middle is 200; two pixels of slack cover rounding and
    // uneven glyph sides.
    QVERIFY(qAbs(ink.center().x() - 200) <= 2);
}

QTEST_MAIN(TestTextLabel)
#include "tst_text_label.moc"
