#pragma once

#include "theme/type_scale.h"

#include <QColor>
#include <QWidget>

class QTextLayout;

// A run of text painted in one style and colour. Lines are `lineHeight` tall with the
// baseline placed so ascent and descent share the line in their own ratio. The text
// either wraps onto further lines within the width it is given (reporting its height for
// a width to layouts), or stays on one line and ends in an ellipsis, or is clipped.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    enum class Overflow { Wrap, Elide, Clip };

    explicit TextLabel(QWidget* parent = nullptr);
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    // Font and line height from a style of the type scale, in the given family.
    void setTextStyle(const TextStyle& style, const QString& family);
    void setLineHeight(qreal lineHeight);
    qreal lineHeight() const;
    void setColor(const QColor& color);
    QColor color() const { return _color; }
    // Horizontal alignment of each line; the lines sit at the top of the widget unless
    // Qt::AlignVCenter or Qt::AlignBottom is given.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return _alignment; }
    void setOverflow(Overflow overflow);
    Overflow overflow() const { return _overflow; }

    // The text's width on a single line.
    qreal naturalWidth() const;
    // How many lines the text takes at `width` (1 unless it wraps).
    int lineCountForWidth(qreal width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _overflow == Overflow::Wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _layOut(QTextLayout& layout, qreal width) const;
    void _textChanged();

    QString _text;
    QColor _color = Qt::black;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Overflow _overflow = Overflow::Wrap;
    qreal _lineHeight = -1;  // the font's own line spacing when negative
};
