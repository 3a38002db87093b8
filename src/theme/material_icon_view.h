#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A Material icon standing alone in a layout: a square of its size, painted in one colour.
class MaterialIconView : public QWidget {
    Q_OBJECT
public:
    MaterialIconView(const QString& name, qreal size, const QColor& color, QWidget* parent = nullptr);

    void setIcon(const QString& name, qreal size, const QColor& color);
    QString iconName() const { return _name; }
    qreal iconSize() const { return _size; }
    QColor color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    qreal _size;
    QColor _color;
};
