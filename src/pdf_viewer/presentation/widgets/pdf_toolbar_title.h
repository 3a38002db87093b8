#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// The toolbar's title area: the brand badge at size 20, a gap of 8 and the title on one
// line, centred as a group in whatever width the area gets. When the width runs short the
// title gives up width first and ends in an ellipsis; the badge never shrinks.
class PdfToolbarTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBadgeSize = 20;
    static constexpr qreal kGap = 8;

    explicit PdfToolbarTitle(QWidget* parent = nullptr);

    void setContent(const QString& title, const QColor& badgeColor, const QColor& textColor, const QFont& font);
    QString title() const { return _title; }
    // The text as painted at the current width (elided when it does not fit).
    QString shownText() const;
    // Where the badge box and the text lie, in the widget's coordinates.
    QRectF badgeBox() const;
    QRectF textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _badgeSide() const;
    qreal _textWidthAvailable() const;
    qreal _groupLeft() const;

    QString _title;
    QColor _badgeColor;
    QColor _textColor;
    QFont _font;
};
