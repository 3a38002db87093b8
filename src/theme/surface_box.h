#pragma once

#include "theme/shadow.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class OverflowLayer;

// A painted surface that holds other widgets: a rounded rectangle or a circle with a fill,
// an optional border drawn inside its edge, and optional shadows cast beyond its edge.
// Give it a layout (its contents margins being the padding) to put content inside.
class SurfaceBox : public QWidget {
    Q_OBJECT
public:
    enum class Shape { RoundedRect, Circle };

    explicit SurfaceBox(QWidget* parent = nullptr);

    void setShape(Shape shape);
    Shape shape() const { return _shape; }
    void setFill(const QColor& fill);
    QColor fill() const { return _fill; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return _cornerRadius; }
    // A border of `width` drawn inside the edge; a width of 0 removes it.
    void setBorder(const QColor& color, qreal width);
    void setShadows(const QList<BoxShadow>& shadows);
    QList<BoxShadow> shadows() const { return _shadows; }

    // The painted shape in the widget's coordinates: the whole rectangle, or the largest
    // circle centred in it.
    QRectF shapeRect() const;
    qreal effectiveRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape _shape = Shape::RoundedRect;
    QColor _fill = Qt::transparent;
    qreal _cornerRadius = 0;
    QColor _borderColor = Qt::transparent;
    qreal _borderWidth = 0;
    QList<BoxShadow> _shadows;
    QPointer<OverflowLayer> _shadowLayer;
};
