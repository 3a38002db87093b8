/*
 * Draws a badge and a one-line title as a centred group, working the geometry out again from the
 * current width on each call instead of storing it. _textWidthAvailable() is the base:
 * _groupLeft(), shownText() and textRect() all build on it, so what is painted and what the
 * getters report agree.
 */
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"

#include "widgets/orvalis_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
const QString kBadgeLabel = QStringLiteral("PDF");
}

PdfToolbarTitle::PdfToolbarTitle(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PdfToolbarTitle::setContent(const QString& title, const QColor& badgeColor, const QColor& textColor,
                                 const QFont& font)
{
    // Colours do not affect the size hints, so a change of colour alone repaints without asking
    // for a new layout.
    const bool sizeChanged = title != _title || font != _font;
    _title = title;
    _badgeColor = badgeColor;
    _textColor = textColor;
    _font = font;
    setAccessibleName(title);
    if (sizeChanged)
        updateGeometry();
    update();
}

qreal PdfToolbarTitle::_badgeSide() const
{
    return OrvalisIcon::boxSide(kBadgeSize);
}

// At width 200 with a badge box of 28, a title 300 wide gets 200 - 28 - 8 = 164, while one 100
// wide keeps its 100. Below width 36 the subtraction goes negative and the text gets 0.
qreal PdfToolbarTitle::_textWidthAvailable() const
{
    const qreal natural = QFontMetricsF(_font).horizontalAdvance(_title);
    return qMax<qreal>(0, qMin(natural, width() - _badgeSide() - kGap));
}

// In a width of 200, a badge box of 28 and a text of 100 form a group of 136, which starts at 32.
qreal PdfToolbarTitle::_groupLeft() const
{
    const qreal group = _badgeSide() + kGap + _textWidthAvailable();
    return qMax<qreal>(0, (width() - group) / 2);
}

QString PdfToolbarTitle::shownText() const
{
    // A little slack keeps a text that fits exactly from being elided by rounding.
    return QFontMetricsF(_font).elidedText(_title, Qt::ElideRight, _textWidthAvailable() + 0.5);
}

QRectF PdfToolbarTitle::badgeBox() const
{
    const qreal side = _badgeSide();
    return QRectF(_groupLeft(), (height() - side) / 2, side, side);
}

QRectF PdfToolbarTitle::textRect() const
{
    const QFontMetricsF metrics(_font);
    const qreal left = _groupLeft() + _badgeSide() + kGap;
    return QRectF(left, (height() - metrics.height()) / 2, _textWidthAvailable(), metrics.height());
}

QSize PdfToolbarTitle::sizeHint() const
{
    const qreal natural = QFontMetricsF(_font).horizontalAdvance(_title);
    return QSize(static_cast<int>(std::ceil(_badgeSide() + kGap + natural)), static_cast<int>(std::ceil(_badgeSide())));
}

// Leaves out the gap and the title: the toolbar takes this width as the title area's floor when
// space is short.
QSize PdfToolbarTitle::minimumSizeHint() const
{
    return QSize(static_cast<int>(std::ceil(_badgeSide())), static_cast<int>(std::ceil(_badgeSide())));
}

void PdfToolbarTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont tagFont;
    tagFont.setFamilies(_font.families());
    OrvalisIcon::paint(painter, badgeBox().topLeft(), kBadgeSize, _badgeColor, kBadgeLabel, tagFont);

    const QString text = shownText();
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(_font);
    const QRectF area = textRect();
    painter.setFont(_font);
    painter.setPen(_textColor);
    // Given a point, drawText() puts the baseline there, hence the ascent added to the top.
    painter.drawText(QPointF(area.left(), area.top() + metrics.ascent()), text);
}
