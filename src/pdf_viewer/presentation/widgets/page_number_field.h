#pragma once

#include <QColor>
#include <QLineEdit>

// The toolbar's page field: a borderless one-line field on a rounded fill, with the
// text centred and no inner padding. It asks the input method for digits, but any text
// can be typed. It takes no drops: a file dragged over it is the page's.
class PageNumberField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 28;
    static constexpr qreal kCornerRadius = 4;

    explicit PageNumberField(QWidget* parent = nullptr);
    void setColors(const QColor& fill, const QColor& text, const QColor& selection);
    QColor fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
};
