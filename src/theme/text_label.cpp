/*
 * Measures and paints one run of text by wrapping, eliding or clipping it. Measuring for a width
 * and painting wrapped text go through the same line breaking, so the height reported to layouts
 * matches the lines drawn. Changes that affect size go through one method that asks for a new
 * layout and a repaint, while colour and alignment only repaint. Painting first collects the
 * visible lines, then places them as a block.
 */
#include "theme/text_label.h"

#include "theme/accessible_role.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

TextLabel::TextLabel(QWidget* parent) : TextLabel(QString(), parent)
{}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QWidget(parent), _text(text)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    // The policy must agree with the initial Wrap mode; setOverflow() keeps the two in step later.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextLabel::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    _textChanged();
}

// The font's part of the update arrives through changeEvent(); setLineHeight() triggers its own
// only if the value differs.
void TextLabel::setTextStyle(const TextStyle& style, const QString& family)
{
    setFont(style.font(family));
    setLineHeight(style.lineHeight);
}

void TextLabel::setLineHeight(qreal lineHeight)
{
    if (lineHeight == _lineHeight)
        return;
    _lineHeight = lineHeight;
    _textChanged();
}

// Zero counts as unset too, so the font's height applies to any value that is not positive.
qreal TextLabel::lineHeight() const
{
    return _lineHeight > 0 ? _lineHeight : QFontMetricsF(font()).height();
}

void TextLabel::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

void TextLabel::setOverflow(Overflow overflow)
{
    if (overflow == _overflow)
        return;
    _overflow = overflow;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(overflow == Overflow::Wrap);
    setSizePolicy(policy);
    _textChanged();
}

void TextLabel::_textChanged()
{
    updateGeometry();
    update();
}

// Also catches fonts inherited from a parent widget, which change the measurements without any
// setter being called here.
void TextLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _textChanged();
}

// The huge width keeps the text from wrapping, so the first line holds the whole run.
qreal TextLabel::naturalWidth() const
{
    QTextLayout layout(_text, font());
    _layOut(layout, 1e9);
    return layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
}

// Breaks at word boundaries, and inside a word only when it is wider than the line. Callers read
// the line count, widths and text ranges; painting computes its own positions.
void TextLabel::_layOut(QTextLayout& layout, qreal width) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A label that has no width yet is laid out as if it had one pixel.
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += lineHeight();
    }
    layout.endLayout();
}

int TextLabel::lineCountForWidth(qreal width) const
{
    // Empty text still counts as one line, so a label keeps its height when its text is cleared.
    if (_overflow != Overflow::Wrap || _text.isEmpty())
        return 1;
    QTextLayout layout(_text, font());
    _layOut(layout, width);
    return qMax(1, layout.lineCount());
}

QSize TextLabel::sizeHint() const
{
    // Rounded up, because a width even a fraction too small would wrap or elide the text.
    return QSize(static_cast<int>(std::ceil(naturalWidth())), static_cast<int>(std::ceil(lineHeight())));
}

QSize TextLabel::minimumSizeHint() const
{
    const int height = static_cast<int>(std::ceil(lineHeight()));
    // An elided label may shrink until just the ellipsis fits.
    if (_overflow == Overflow::Elide)
        return QSize(static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(QChar(0x2026)))), height);
    if (_overflow == Overflow::Clip)
        return QSize(0, height);
    // Wrapped text can give up width down to its longest word.
    const QFontMetricsF metrics(font());
    qreal longest = 0;
    for (const QString& word : _text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = qMax(longest, metrics.horizontalAdvance(word));
    return QSize(static_cast<int>(std::ceil(longest)), height);
}

int TextLabel::heightForWidth(int width) const
{
    // Rounds the total, not each line: three lines of 20.5 give 62, not 63.
    return static_cast<int>(std::ceil(lineCountForWidth(width) * lineHeight()));
}

void TextLabel::paintEvent(QPaintEvent*)
{
    if (_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal line = lineHeight();
    // With a line of 20, ascent 12 and descent 4, the baseline lies 15 below the line's top.
    const qreal baseline = line * metrics.ascent() / (metrics.ascent() + metrics.descent());

    QStringList lines;
    if (_overflow == Overflow::Wrap) {
        QTextLayout layout(_text, font());
        _layOut(layout, width());
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine textLine = layout.lineAt(i);
            // A wrapped line can end in the space it broke at; trimming keeps that from shifting
            // centred or right-aligned text.
            lines << _text.mid(textLine.textStart(), textLine.textLength()).trimmed();
        }
    } else if (_overflow == Overflow::Elide) {
        lines << metrics.elidedText(_text, Qt::ElideRight, width());
    } else {
        lines << _text;
    }

    // Two lines of 20 in a widget 60 tall start at 10 when centred. A block taller than the widget
    // gets a negative top and is cut equally at both ends.
    const qreal blockHeight = lines.size() * line;
    qreal top = 0;
    if (_alignment & Qt::AlignVCenter)
        top = (height() - blockHeight) / 2;
    else if (_alignment & Qt::AlignBottom)
        top = height() - blockHeight;
    for (const QString& text : lines) {
        const qreal textWidth = metrics.horizontalAdvance(text);
        qreal left = 0;
        if (_alignment & Qt::AlignHCenter)
            left = (width() - textWidth) / 2;
        else if (_alignment & Qt::AlignRight)
            left = width() - textWidth;
        painter.drawText(QPointF(left, top + baseline), text);
        top += line;
    }
}
