#pragma once

#include <QColor>
#include <QWidget>

// A 1-pixel line in the given colour. Horizontal lines take the full width; vertical
// ones take one pixel of width and the given height.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 1;

    DividerLine(Qt::Orientation orientation, int length = -1, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};
