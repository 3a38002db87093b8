/*
 * Opens the about dialog and checks its measurements, colours, texts, ways of closing, scrolling
 * and keyboard focus. Most tests build a `DialogScene`, which shows the dialog over a plain window
 * with a controllable theme and a fake website opener. They then compare widget geometry, or
 * pixels of the grabbed window mapped there through `inWindow`. Closing takes two steps, hiding at
 * once and deletion later from the event loop, so tests wait for the guarded `dialog` pointer to
 * become null. The last two tests use the full application to check the dialog against the page's
 * shortcuts and menus.
 */
#include "app/orvalis_viewer_app.h"
#include "build_settings/build_config.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "pdf_viewer/presentation/widgets/pdf_about_dialog.h"
#include "platform/appearance.h"
#include "platform/website_launcher.h"
#include "support/application_fixture.h"
#include "support/fakes.h"
#include "support/pdf_viewer_page_test_seam.h"
#include "support/pixel_probe.h"
#include "support/test_engine.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/modal_dialog.h"
#include "theme/popup_menu.h"
#include "theme/text_label.h"
#include "theme/theme_controller.h"
#include "widgets/orvalis_icon.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Keeps the alpha byte, which the `QColor` constructor taking a `QRgb` ignores. The translucent
// 0xDD000000 used further down depends on it.
QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

// The dialog opened over a plain window, with the theme and the website opener under
// the test's control.
struct DialogScene {
    ManualAppearance appearance;
    // Refers to `appearance`, so it must be declared after it: members are built in the order of
    // declaration. Both are declared before `window` and therefore outlive it and the dialog
    // inside.
    ThemeController theme{appearance};
    SolidBackdrop window;
    FakeUrlOpener opener;
    // Becomes null by itself once the dialog is deleted, which is how the tests notice that
    // closing has finished.
    QPointer<ModalDialog> dialog;

    explicit DialogScene(bool dark, QSize size = QSize(1000, 800))
        : appearance(dark),
          window(Theme::forDarkness(dark).pageBackground)
    {
        window.resize(size);
        window.show();
        // The window already has its size and is shown, so the dialog is laid out for that size
        // from the start.
        dialog = showPdfAboutDialog(&window, theme, opener);
    }

    // Null once the dialog is gone. A test that reads the card after closing has to allow for
    // that.
    PdfAboutDialog* card() const { return dialog ? qobject_cast<PdfAboutDialog*>(dialog->content()) : nullptr; }
    // The widget's rectangle in the coordinates of the image from `grab`. `geometry()` would be
    // relative to the widget's parent, which is not the window.
    QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()); }
    QImage grab() { return pixels::grab(&window); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
};

}  // namespace

class TestPdfAboutDialog : public QObject {
    Q_OBJECT

private slots:
    void cardLook_data();
    void cardLook();
    void contentIs321WideWithEvenButtons();
    void childrenInOrderWithTheirGaps();
    void textsAndTheirColours_data();
    void textsAndTheirColours();
    void whiteBadgeOnAFaintCircle();
    void closeButtonPressLayerHasRadius12_data();
    void closeButtonPressLayerHasRadius12();
    void closeIconAndFecharClose_data();
    void closeIconAndFecharClose();
    void escapeAndScrimClose();
    void websiteButtonLaunchesAndStaysOpen();
    void narrowWindowShrinksTheCard();
    void shortWindowScrollsTheCard();
    void followsTheThemeWhileOpen();
    void tabStaysInsideTheDialog();
    void pageShortcutsWaitWhileOpen();
    void menusOpenTheSameDialog();
};

void TestPdfAboutDialog::cardLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    // Not compared as a number: it selects which range of darkening `cardLook` accepts.
    QTest::addColumn<double>("shadowOpacity");
    QTest::newRow("dark") << true << rgba(0xFF282828) << rgba(0xFF3C3C3C) << 0.5;
    QTest::newRow("light") << false << rgba(0xFFFFFFFF) << rgba(0xFFE5E5EA) << 0.15;
}

void TestPdfAboutDialog::cardLook()
{
    QFETCH(bool, dark);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    QFETCH(double, shadowOpacity);
    DialogScene scene(dark);
    QVERIFY(scene.dialog && scene.dialog->isVisible());
    const QImage image = scene.grab();
    const QRect card = scene.inWindow(scene.card());
    QCOMPARE(card.width(), 380);
    // In a window 1000 wide the card covers x = 310 to 689, and `QRect::center` rounds 499.5 down
    // to 499, which is 1000 / 2 - 1.
    QCOMPARE(card.center().x(), scene.window.width() / 2 - 1);

    // The scrim: black at 40 % over the window.
    const QColor page = Theme::forDarkness(dark).pageBackground;
    // An alpha of 102 is 0.4 * 255.
    QCOMPARE(scene.dialog->scrim(), QColor(0, 0, 0, 102));
    QVERIFY(pixels::near(image.pixelColor(5, 5), pixels::over(QColor(0, 0, 0, 102), page)));

    // A 1.5-wide border inside the edge: the outer pixel is all border, the next one half
    // border and half fill, the third is fill.
    const int y = card.top() + card.height() / 2 + 30;
    QVERIFY(pixels::near(image.pixelColor(card.left(), y), border, 3));
    QVERIFY(pixels::near(image.pixelColor(card.left() + 1, y), pixels::over(withOpacity(border, 0.5), fill), 3));
    // The same pattern mirrored. `right()` is the last column inside the card, so the half-covered
    // pixel is one to its left.
    QVERIFY(pixels::near(image.pixelColor(card.right() - 1, y), pixels::over(withOpacity(border, 0.5), fill), 3));
    QVERIFY(pixels::near(image.pixelColor(card.left() + 2, y), fill));
    QVERIFY(pixels::near(image.pixelColor(card.right(), y), border, 3));
    QVERIFY(pixels::near(image.pixelColor(card.center().x(), card.bottom()), border, 3));
    // 12 in from the edge lies past the border and left of the content, and 40 up is clear of the
    // rounded corner.
    QVERIFY(pixels::near(image.pixelColor(card.left() + 12, card.bottom() - 40), fill));

    // Corners of radius 20: four pixels in from the corner lies outside the card.
    QVERIFY(!pixels::near(image.pixelColor(card.left() + 4, card.top() + 4), fill, 10));
    // This is the centre of the corner's arc. The point tested above is 16 away from it in both
    // directions, about 22.6 in a straight line, and so outside the radius of 20.
    QVERIFY(pixels::near(image.pixelColor(card.left() + 20, card.top() + 20), fill));

    // The shadow falls 10 lower: darker below the card than above it, and darker in the dark theme.
    const QColor scrimmed = pixels::over(QColor(0, 0, 0, 102), page);
    const QColor below = image.pixelColor(card.center().x(), card.bottom() + 12);
    const QColor above = image.pixelColor(card.center().x(), card.top() - 6);
    QVERIFY(below.lightness() < above.lightness());
    // The share of the scrimmed page's lightness that the shadow takes away: 0 means no shadow,
    // and a drop from 0.50 to 0.40 gives 0.2. The dark theme must exceed 0.15, while the light one
    // has to stay between 0.02 and 0.15.
    const double darkening = 1.0 - below.lightnessF() / scrimmed.lightnessF();
    QVERIFY2(shadowOpacity > 0.3 ? darkening > 0.15 : (darkening > 0.02 && darkening < 0.15),
             qPrintable(QString::number(darkening)));
}

// Checks the horizontal measurements: 380 less 29.5 on either side leaves 321, and two equal
// buttons with 12 between them get (321 - 12) / 2 = 154.5 each.
void TestPdfAboutDialog::contentIs321WideWithEvenButtons()
{
    DialogScene scene(false);
    PdfAboutDialog* card = scene.card();
    const QRect content = card->contentRect();
    QCOMPARE(content.width(), 321);
    // Widgets sit on whole pixels, so an edge meant for 29.5 lands on 29 or 30, and both pass.
    QVERIFY(qAbs(content.left() - 29.5) <= 0.5);
    // `right()` is the last pixel inside, hence the extra 1. With the content at 29 to 349, the
    // gap is 380 - 349 - 1 = 30.
    QVERIFY(qAbs(card->width() - content.right() - 1 - 29.5) <= 0.5);
    QCOMPARE(card->descriptionText()->geometry().left(), content.left());
    QCOMPARE(card->descriptionText()->width(), 321);

    const QRect fechar = card->dismissButton()->geometry();
    const QRect website = card->websiteButton()->geometry();
    QVERIFY2(qAbs(fechar.width() - 154.5) <= 1, qPrintable(QString::number(fechar.width())));
    QVERIFY2(qAbs(website.width() - 154.5) <= 1, qPrintable(QString::number(website.width())));
    QCOMPARE(fechar.left(), content.left());
    QCOMPARE(website.right(), content.right());
    QVERIFY(qAbs(website.left() - fechar.right() - 1 - 12) <= 1);
    QCOMPARE(fechar.top(), website.top());
    QCOMPARE(card->dismissButton()->variant(), ButtonVariant::Outlined);
    QCOMPARE(card->websiteButton()->variant(), ButtonVariant::Filled);

    // The divider line spans the content width exactly.
    const QImage image = scene.grab();
    const QRect band = scene.inWindow(card->dividerLine());
    QCOMPARE(band.height(), 24);
    QCOMPARE(band.width(), 321);
    const QColor divider = Theme::light().dividerColor();
    // The line is drawn inside a band 24 tall; only this row is sampled.
    const int lineY = band.top() + 12;
    QCOMPARE(image.pixelColor(band.left(), lineY), divider);
    QCOMPARE(image.pixelColor(band.right(), lineY), divider);
    // One pixel outside either end must show the card's fill again, which proves that the line is
    // no longer than the content.
    QCOMPARE(image.pixelColor(band.left() - 1, lineY), rgba(0xFFFFFFFF));
    QCOMPARE(image.pixelColor(band.right() + 1, lineY), rgba(0xFFFFFFFF));
}

void TestPdfAboutDialog::childrenInOrderWithTheirGaps()
{
    DialogScene scene(true);
    PdfAboutDialog* card = scene.card();
    const QRect content = card->contentRect();
    const QRect close = card->closeButton()->geometry();
    QCOMPARE(close.size(), QSize(26, 26));  // the 18 icon with 4 around it
    // `right() + 1` is the edge just past the content, so the button ends flush with it.
    QCOMPARE(close.topLeft(), QPoint(content.right() + 1 - 26, content.top()));
    QCOMPARE(card->closeButton()->iconName(), QStringLiteral("close"));
    QCOMPARE(card->closeButton()->iconSize(), 18.0);

    // Positions are mapped to the card, since `geometry()` is relative to the direct parent and
    // would mislead for a nested widget.
    auto top = [card](QWidget* widget) { return widget->mapTo(card, QPoint(0, 0)).y(); };
    auto bottom = [card, &top](QWidget* widget) { return top(widget) + widget->height(); };
    // Every widget with the gap expected between it and the one before it, from top to bottom. A
    // gap of -1 means that only the order is checked: the widget may not start above the end of
    // the previous one.
    const QList<QPair<QWidget*, int>> column = {
        {card->badgeCircle(), 8},      {card->titleText(), 16},       {card->versionChip(), 4},
        {card->descriptionText(), 20}, {card->dividerLine(), 16},     {card->memberText(), -1},
        {card->ecosystemText(), 8},    {card->registrationText(), 4}, {card->dismissButton(), 24},
    };
    // The first gap is measured from the close button, so the circle starts 8 below it.
    QWidget* previous = card->closeButton();
    for (const auto& [widget, gap] : column) {
        if (gap >= 0)
            QCOMPARE(top(widget) - bottom(previous), gap);
        else
            QVERIFY(top(widget) >= bottom(previous));
        previous = widget;
    }
    // The card's height cancels out: this says that the dismiss button ends exactly where the
    // content does.
    QCOMPARE(card->height() - bottom(card->dismissButton()), card->height() - content.bottom() - 1);
    // Each child is centred across the content; the member row as a whole (icon, 8, text).
    for (QWidget* widget :
         {static_cast<QWidget*>(card->badgeCircle()), static_cast<QWidget*>(card->titleText()),
          static_cast<QWidget*>(card->versionChip()), static_cast<QWidget*>(card->descriptionText()),
          static_cast<QWidget*>(card->ecosystemText()), static_cast<QWidget*>(card->registrationText())})
        QVERIFY2(qAbs(widget->geometry().center().x() - content.center().x()) <= 1, widget->metaObject()->className());
    const QRect member = card->memberText()->geometry();
    // The row begins with an icon of 16 and a gap of 8 to the left of the text, so 24 is taken off
    // before averaging. A text from 137 to 265 gives (113 + 265) / 2 = 189, the middle of content
    // covering 29 to 349.
    QVERIFY(qAbs((member.left() - 8 - 16 + member.right()) / 2.0 - content.center().x()) <= 1);
    // The circle holds the 72 badge with 16 around it.
    QCOMPARE(card->badgeCircle()->width(), card->badge()->width() + 32);
    QCOMPARE(card->badge()->badgeSize(), 72.0);
}

void TestPdfAboutDialog::textsAndTheirColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestPdfAboutDialog::textsAndTheirColours()
{
    QFETCH(bool, dark);
    DialogScene scene(dark);
    PdfAboutDialog* card = scene.card();
    // Chooses between the dark and the light value, in that order.
    auto pick = [dark](QRgb d, QRgb l) { return rgba(dark ? d : l); };
    const Theme theme = Theme::forDarkness(dark);
    const QColor fill = pick(0xFF282828, 0xFFFFFFFF);

    QCOMPARE(card->titleText()->text(), QStringLiteral("Orvalis Viewer"));
    QCOMPARE(card->versionText()->text(), QStringLiteral("v1.0.0 Stable"));
    QCOMPARE(card->descriptionText()->text(),
             QStringLiteral("Um visualizador de PDF nativo de alta performance para macOS. Oferece Modo Mão 2D, zoom "
                            "suave e navegação por miniaturas."));
    QCOMPARE(card->memberText()->text(), QStringLiteral("Orvalis Platform Member"));
    QCOMPARE(card->ecosystemText()->text(),
             QStringLiteral("Este aplicativo faz parte do ecossistema Orvalis da Tavrinor."));
    QCOMPARE(card->registrationText()->text(), QStringLiteral("CNPJ: ") + QString::fromUtf8(build_config::kCnpj));
    QVERIFY(card->registrationText()->font().families().contains(QStringLiteral("monospace")));
    QCOMPARE(card->dismissButton()->text(), QStringLiteral("Fechar"));
    QCOMPARE(card->websiteButton()->text(), QStringLiteral("Visitar Website"));

    const QImage image = scene.grab();
    // Antialiasing mixes the text colour with what lies behind it, so the background is passed
    // along and the comparisons allow a wider tolerance than those on plain areas.
    auto ink = [&](QWidget* widget, const QColor& background) {
        return pixels::strongestInk(image, scene.inWindow(widget), background);
    };
    QVERIFY(pixels::near(ink(card->titleText(), fill), theme.defaultTextColor(), 10));
    QVERIFY(pixels::near(ink(card->descriptionText(), fill), pick(0xFFBDBDBD, 0xFF757575), 12));
    // The same grey in both themes, unlike the texts around it.
    QVERIFY(pixels::near(ink(card->ecosystemText(), fill), rgba(0xFF9E9E9E), 16));
    // The description's two greys the other way round, which makes this line the fainter one in
    // either theme.
    QVERIFY(pixels::near(ink(card->registrationText(), fill), pick(0xFF757575, 0xFFBDBDBD), 20));
    QVERIFY(pixels::near(ink(card->memberText(), fill), theme.defaultTextColor(), 10));
    const QColor chip = pick(0xFF383838, 0xFFE5E5EA);
    const QRect chipRect = scene.inWindow(card->versionChip());
    QVERIFY(pixels::near(image.pixelColor(chipRect.left() + 6, chipRect.center().y()), chip));
    // Measured against the chip's colour and not the card's fill, since the chip is what lies
    // behind this text.
    QVERIFY(pixels::near(ink(card->versionText(), chip), pick(0xFFE0E0E0, 0xFF616161), 16));
    QVERIFY(pixels::near(ink(card->closeButton(), fill), pick(0xFF9E9E9E, 0xFF757575), 10));
    // The verified-user icon in the primary colour, left of the member text.
    const QRect member = scene.inWindow(card->memberText());
    // The icon's place is worked out from the text: 8 of gap and 16 of icon to its left, centred
    // on the same line.
    const QRect icon(member.left() - 8 - 16, member.center().y() - 8, 16, 16);
    QVERIFY(pixels::near(pixels::strongestInk(image, icon, fill), theme.colors.primary(), 10));

    const QRect website = scene.inWindow(card->websiteButton());
    QVERIFY(pixels::near(image.pixelColor(website.left() + 10, website.center().y()), theme.colors.primary()));
    // The inset keeps the button's corners out. In the light theme the white card shows there and
    // would pass for the white text.
    QVERIFY(pixels::near(pixels::strongestInk(image, website.adjusted(10, 4, -10, -4), theme.colors.primary()),
                         Qt::white, 10));
    const QRect fechar = scene.inWindow(card->dismissButton());
    QVERIFY(pixels::near(image.pixelColor(fechar.left(), fechar.center().y()), pick(0xFF484848, 0xFFD0D0D0), 3));
    // An outlined button has no fill of its own, so the card shows through inside the border.
    QVERIFY(pixels::near(image.pixelColor(fechar.left() + 10, fechar.center().y()), fill));
    // The inset leaves out the border. 0xDD000000 is black at about 87 %, so it is first laid over
    // the fill: on white that gives a grey of 255 - 221 = 34, and this is what the pixels are
    // compared with.
    QVERIFY(pixels::near(pixels::strongestInk(image, fechar.adjusted(2, 2, -2, -2), fill),
                         pixels::over(pick(0xFFFFFFFF, 0xDD000000), fill), 10));
}

void TestPdfAboutDialog::whiteBadgeOnAFaintCircle()
{
    DialogScene scene(false);
    PdfAboutDialog* card = scene.card();
    QCOMPARE(card->badge()->color(), rgba(0xFFFFFFFF));
    QCOMPARE(card->badge()->label(), QStringLiteral("PDF"));
    const Theme theme = Theme::light();
    // What the eye sees on the white card, while the circle itself reports the translucent colour
    // checked next.
    const QColor circle = pixels::over(withOpacity(theme.colors.primaryContainer(), 0.1), Qt::white);
    QCOMPARE(card->badgeCircle()->fill(), withOpacity(theme.colors.primaryContainer(), 0.1));

    const QImage image = scene.grab();
    const QRect badge = scene.inWindow(card->badge());
    // The circle shows inside its edge and through the badge's left eye.
    const QRect circleRect = scene.inWindow(card->badgeCircle());
    // The badge starts 16 inside the circle, so 8 in lies in the ring between the two edges.
    QVERIFY(pixels::near(image.pixelColor(circleRect.left() + 8, circleRect.center().y()), circle));
    // Points in the badge are given as fractions of its size of 72: 0.50 and 0.60 give (36, 43.2).
    // The circle's colour there shows that the eye is a real opening and not painted white.
    QVERIFY(pixels::near(pixels::at(image, QPointF(badge.topLeft()) + QPointF(0.50 * 72, 0.60 * 72)), circle));
    // The head is white, and the tag's text on the white tag is blue 0xFF0066FF.
    QVERIFY(pixels::near(pixels::at(image, QPointF(badge.topLeft()) + QPointF(0.40 * 72, 0.80 * 72)), Qt::white));
    // The tag's rectangle depends on the label and the font, so it is asked for with the badge's
    // own font and then moved to the badge's place in the window.
    const QRectF tag =
        OrvalisIcon::tagRect(72, QStringLiteral("PDF"), card->badge()->font()).translated(badge.topLeft());
    // 3 pixels are cut off on each side so that the surroundings of the tag are not taken for its
    // text.
    QVERIFY(pixels::near(pixels::strongestInk(image, tag.toRect().adjusted(3, 3, -3, -3), Qt::white), rgba(0xFF0066FF),
                         16));
}

void TestPdfAboutDialog::closeButtonPressLayerHasRadius12_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// Paints the expected press layer and compares it pixel by pixel with the real one, but only in
// the corners, where a different radius would show.
void TestPdfAboutDialog::closeButtonPressLayerHasRadius12()
{
    QFETCH(bool, dark);
    DialogScene scene(dark);
    IconButton* close = scene.card()->closeButton();
    const QColor fill = scene.card()->fill();
    // Pressed and held: the layer has to be there when the window is grabbed, and the release
    // comes after the comparison.
    QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());

    // The same press layer painted as a rounded rectangle of radius 12 over the card.
    QImage expected(close->size(), QImage::Format_ARGB32_Premultiplied);
    // Starts from the card's fill, so the translucent layer mixes with the same colour as on
    // screen.
    expected.fill(fill);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(QColor::fromRgba(dark ? 0xFF9E9E9E : 0xFF757575), 0.10));
        painter.drawRoundedRect(QRectF(expected.rect()), 12, 12);
    }
    const QImage shot = scene.grab().copy(scene.inWindow(close));
    // The corners show the layer's shape; the icon stays clear of them.
    const int side = close->width();
    // Four squares of 7 by 7. With a side of 26 the far ones start at 26 - 7 = 19.
    for (QPoint corner : {QPoint(0, 0), QPoint(side - 7, 0), QPoint(0, side - 7), QPoint(side - 7, side - 7)}) {
        for (int y = corner.y(); y < corner.y() + 7; ++y) {
            for (int x = corner.x(); x < corner.x() + 7; ++x) {
                QVERIFY2(pixels::near(shot.pixelColor(x, y), expected.pixelColor(x, y), 2),
                         qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shot.pixelColor(x, y).name(), expected.pixelColor(x, y).name())));
            }
        }
    }
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(-40, -40));  // away from it: no click
}

void TestPdfAboutDialog::closeIconAndFecharClose_data()
{
    QTest::addColumn<bool>("useIcon");
    QTest::newRow("close icon") << true;
    QTest::newRow("Fechar") << false;
}

void TestPdfAboutDialog::closeIconAndFecharClose()
{
    QFETCH(bool, useIcon);
    DialogScene scene(false);
    PdfAboutDialog* card = scene.card();
    // Connected before the click, because the signal is sent during it.
    QSignalSpy closed(scene.dialog.data(), &ModalDialog::closed);
    if (useIcon)
        scene.click(card->closeButton());
    else
        scene.click(card->dismissButton());
    QCOMPARE(closed.count(), 1);
    // Hidden as soon as the click returns, but the object still exists, so it can be asked. Its
    // deletion follows from the event loop, which is why the next check waits.
    QVERIFY(!scene.dialog->isVisible());
    QTRY_VERIFY(scene.dialog.isNull());
    // Neither button may even ask the opener whether the website can be opened.
    QVERIFY(scene.opener.checked.isEmpty());
    QVERIFY(scene.opener.opened.isEmpty());
}

// Uses a scene of its own for each way of closing, since the first one ends with its dialog
// deleted.
void TestPdfAboutDialog::escapeAndScrimClose()
{
    {
        DialogScene scene(true);
        // The key press only means something once the dialog has taken the focus, which may need a
        // few rounds of events.
        QTRY_VERIFY(scene.dialog->hasFocus());
        QTest::keyClick(scene.dialog, Qt::Key_Escape);
        QTRY_VERIFY(scene.dialog.isNull());
    }
    {
        DialogScene scene(true);
        // A click on the card itself keeps the dialog; one on the scrim closes it.
        PdfAboutDialog* card = scene.card();
        // The title starts 16 below the circle, so 4 below it is bare card with no child to take
        // the click.
        const QPoint belowCircle(card->width() / 2, card->badgeCircle()->geometry().bottom() + 4);
        QTest::mouseClick(card, Qt::LeftButton, {}, belowCircle);
        QTest::mouseClick(card->descriptionText(), Qt::LeftButton, {}, QPoint(5, 5));
        // Gives a close started by mistake the time to take effect before the dialog is checked.
        QCoreApplication::processEvents();
        QVERIFY(scene.dialog && scene.dialog->isVisible());
        // The dialog covers the window, and the card starts at x = 310 in one 1000 wide, so (10,
        // 10) is on the scrim.
        QTest::mouseClick(scene.dialog, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(scene.dialog.isNull());
        QVERIFY(scene.opener.opened.isEmpty());
    }
}

void TestPdfAboutDialog::websiteButtonLaunchesAndStaysOpen()
{
    DialogScene scene(false);
    PdfAboutDialog* card = scene.card();
    scene.click(card->websiteButton());
    QTRY_COMPARE(scene.opener.opened.size(), 1);
    QCOMPARE(scene.opener.opened.first(), QUrl(makerWebsiteAddress()));
    QVERIFY(scene.dialog && scene.dialog->isVisible());
    // Each press starts its own launch.
    scene.click(card->websiteButton());
    QTRY_COMPARE(scene.opener.opened.size(), 2);

    // An address the platform cannot open: asked, not opened, and the dialog stays.
    scene.opener.openable = false;
    scene.click(card->websiteButton());
    // Each press asks the opener first and opens only on a yes. Three presses make three
    // questions, but only the first two led to an opening.
    QTRY_COMPARE(scene.opener.checked.size(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(scene.opener.opened.size(), 2);
    QVERIFY(scene.dialog && scene.dialog->isVisible());
}

void TestPdfAboutDialog::narrowWindowShrinksTheCard()
{
    // A second scene at the normal width supplies the line count that the narrow card must exceed.
    DialogScene wide(false);
    const int wideLines = wide.card()->descriptionText()->lineCountForWidth(wide.card()->descriptionText()->width());
    DialogScene narrow(false, QSize(400, 800));
    PdfAboutDialog* card = narrow.card();
    QCOMPARE(card->width(), 400 - 2 * ModalDialog::kHorizontalInset);
    QCOMPARE(narrow.inWindow(card).left(), ModalDialog::kHorizontalInset);
    // 59 is the two margins of 29.5, the same that leave 321 of 380.
    QCOMPARE(card->contentRect().width(), card->width() - 59);
    QVERIFY(card->descriptionText()->lineCountForWidth(card->descriptionText()->width()) > wideLines);
    // The buttons still share the row evenly.
    QVERIFY(qAbs(card->dismissButton()->width() - card->websiteButton()->width()) <= 1);
    // Growing the window gives the card its 380 again.
    narrow.window.resize(1000, 800);
    // The new size reaches the card through layout, so the check waits for it.
    QTRY_COMPARE(card->width(), 380);
}

void TestPdfAboutDialog::shortWindowScrollsTheCard()
{
    DialogScene scene(false, QSize(800, 400));
    PdfAboutDialog* card = scene.card();
    QVERIFY(card->height() > 400);
    QCOMPARE(card->y(), ModalDialog::kVerticalInset);  // starts with its top in view

    // The wheel scrolls it, within its extent.
    QWheelEvent down(QPointF(20, 200), card->mapToGlobal(QPointF(20, 200)), QPoint(), QPoint(0, -120 * 40),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // 40 wheel steps of 120 are far more than there is to scroll, so the card must stop with its
    // lower edge at the inset from the window's bottom.
    QApplication::sendEvent(card, &down);
    QCOMPARE(card->geometry().bottom() + 1, 400 - ModalDialog::kVerticalInset);
    QWheelEvent up(QPointF(20, 200), card->mapToGlobal(QPointF(20, 200)), QPoint(), QPoint(0, 120 * 40), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    // The same excess the other way has to stop at the starting position.
    QApplication::sendEvent(card, &up);
    QCOMPARE(card->y(), ModalDialog::kVerticalInset);

    // Moving the keyboard focus to a button below the window's edge brings it into view.
    QApplication::setActiveWindow(&scene.window);
    // A widget can only hold the keyboard focus in an active window, so this must succeed before
    // `setFocus`.
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    card->websiteButton()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(card->websiteButton()->hasFocus());
    // Mapped to the dialog, since scrolling moves the card and the button's place within the card
    // would not change.
    const QRect button(card->websiteButton()->mapTo(scene.dialog, QPoint(0, 0)), card->websiteButton()->size());
    QVERIFY(button.bottom() <= 400 - ModalDialog::kVerticalInset);
    QVERIFY(button.top() >= 0);
}

void TestPdfAboutDialog::followsTheThemeWhileOpen()
{
    DialogScene scene(false);
    PdfAboutDialog* card = scene.card();
    QCOMPARE(card->fill(), rgba(0xFFFFFFFF));
    scene.appearance.setDark(true);
    // The colours change gradually, so the final ones can only be checked once the transition has
    // ended.
    QTRY_VERIFY(!scene.theme.isTransitionRunning());
    QCOMPARE(card->fill(), rgba(0xFF282828));
    const QImage image = scene.grab();
    const QRect rect = scene.inWindow(card);
    QVERIFY(pixels::near(image.pixelColor(rect.left() + 12, rect.bottom() - 40), rgba(0xFF282828)));
    QVERIFY(pixels::near(image.pixelColor(rect.left(), rect.center().y() + 30), rgba(0xFF3C3C3C), 3));
    QVERIFY(scene.dialog->isVisible());
}

void TestPdfAboutDialog::tabStaysInsideTheDialog()
{
    DialogScene scene(false);
    // A focusable widget beside the dialog: if Tab could leave the dialog, it would have somewhere
    // to go.
    auto* outside = new QPushButton(QStringLiteral("fora"), &scene.window);
    outside->show();
    // The button was added later and so lies above the dialog until the dialog is raised again.
    scene.dialog->raise();
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    // Starting from the dialog itself makes the close button the first stop.
    scene.dialog->setFocus();
    PdfAboutDialog* card = scene.card();
    QList<QWidget*> visited;
    // Six presses make two rounds of three stops, which also covers the step from the last button
    // back to the first.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    const QList<QWidget*> cycle = {card->closeButton(), card->dismissButton(), card->websiteButton()};
    QCOMPARE(visited, cycle + cycle);
    QVERIFY(!outside->hasFocus());
}

// Uses the full application, since the shortcuts belong to the page. They must do nothing while
// the dialog is open and work again after it has closed.
void TestPdfAboutDialog::pageShortcutsWaitWhileOpen()
{
    ApplicationFixture fixture;
    PdfViewerStateController& controller = fixture.controller;
    OrvalisViewerApp& app = fixture.app();
    FakeDocumentView view;
    app.show();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    controller.loadPdf(QStringLiteral("/docs/a.pdf"));
    controller.viewHandle().attach(&view);
    controller.updatePageCount(5);
    QCoreApplication::processEvents();
    // The page has to hold the focus beforehand, or its return at the end would prove nothing.
    QTRY_VERIFY(app.page()->hasFocus());

    PdfViewerPageTestSeam::showAboutDialog(*app.page());  // returns at once, with the dialog open
    QPointer<ModalDialog> dialog = app.window()->findChild<ModalDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->geometry(), app.window()->rect());
    QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()) || dialog->hasFocus());

    const bool hand = controller.isHandToolActive();
    // The keys go to whichever widget has the focus, as typed ones would. H, Cmd+W and Cmd+= would
    // otherwise toggle the hand tool, close the document and zoom in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(controller.isHandToolActive(), hand);
    QVERIFY(controller.filePath().has_value());
    QCOMPARE(view.stepsIn, 0);
    QVERIFY(dialog->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(dialog.isNull());
    // The focus goes back to the page, whose shortcuts work again.
    QTRY_VERIFY(app.page()->hasFocus());
    QTest::keyClick(app.window(), Qt::Key_H);
    QCOMPARE(controller.isHandToolActive(), !hand);
}

void TestPdfAboutDialog::menusOpenTheSameDialog()
{
    // A dark start lets the fill checked below show that the dialog gets the application's theme.
    ApplicationFixture::Options dark;
    dark.dark = true;
    ApplicationFixture fixture(dark);
    PdfViewerStateController& controller = fixture.controller;
    OrvalisViewerApp& app = fixture.app();
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));

    // From the toolbar's options menu, without a document.
    PopupMenu* menu = app.page()->toolbar()->openOptionsMenu();
    QVERIFY(menu->choose(3));  // "Sobre o App..."
    QTRY_VERIFY(app.window()->findChild<PdfAboutDialog*>());
    QPointer<ModalDialog> dialog = app.window()->findChild<ModalDialog*>();
    QCOMPARE(qobject_cast<PdfAboutDialog*>(dialog->content())->fill(), rgba(0xFF282828));
    dialog->close();
    // The first dialog must be gone before the second part, where `findChild` could otherwise
    // return the old one.
    QTRY_VERIFY(dialog.isNull());

    // From the document's context menu.
    controller.loadPdf(QStringLiteral("/docs/a.pdf"));
    QCoreApplication::processEvents();
    PdfViewerPageTestSeam::showContextMenu(*app.page(), QPoint(300, 200));
    menu = app.window()->findChild<PopupMenu*>();
    QVERIFY(menu);
    QVERIFY(menu->choose(9));  // "Sobre o Orvalis Viewer..."
    QTRY_VERIFY(app.window()->findChild<PdfAboutDialog*>());
    QVERIFY(controller.filePath().has_value());

    // Its website button opens through the opener the program handed the window.
    MaterialButton* website = app.window()->findChild<PdfAboutDialog*>()->websiteButton();
    QTest::mouseClick(website, Qt::LeftButton, {}, website->rect().center());
    // Compares the whole list, so this click must be the only thing that opened an address in the
    // test.
    QTRY_COMPARE(fixture.platform.urlOpener.opened, QList<QUrl>{QUrl(makerWebsiteAddress())});
}

QTEST_MAIN(TestPdfAboutDialog)
#include "tst_pdf_about_dialog.moc"
