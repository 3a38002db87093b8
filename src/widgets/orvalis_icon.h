#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class OverflowLayer;
class QPainter;

// WCAG 2.0 relative luminance of an sRGB colour (0 for black, 1 for white).
double relativeLuminance(const QColor& color);

// The colour of the badge tag's text for a fill of the given luminance: blue 0xFF0066FF
// above 0.5, white otherwise (0.5 itself included).
QColor badgeTagTextColorForLuminance(double luminance);
QColor badgeTagTextColor(const QColor& fill);

// Paints the product's dog-head glyph: the head in `color` with four transparent holes
// (the brow notch, two eyes and the nose) that show whatever lies behind the glyph.
// Coordinates are fractions of the area: x of its width, y of its height, and radii of
// its width, so a non-square area stretches the outline but not the circles' roundness.
class DogIconPainter {
public:
    explicit DogIconPainter(QColor color) : _color(color) {}

    QColor color() const { return _color; }

    // Paints into the area from (0, 0) to `size` in the painter's coordinates. The holes
    // are cut in an offscreen layer no larger than that area, so nothing beneath is erased.
    void paint(QPainter& painter, QSizeF size) const;

    static QPainterPath headOutline(QSizeF size);

private:
    QColor _color;
};

// The brand badge: the dog-head glyph with a rounded "PDF" tag at its lower right.
//
// In layouts the badge takes a square box of 1.3 × size. The glyph (size × size) is centred
// in that box; the tag is anchored by its right edge at 1.35 × size and its bottom edge at
// 1.48 × size from the box's top-left corner, so it hangs over the box's right and bottom
// edges and grows to the left with its text. The widget paints the glyph; the tag, which
// lies partly outside the widget, is painted by an OverflowLayer stacked above the badge's
// siblings, so the parent must leave room for it (0.05 × size to the right, 0.18 × size
// below, plus the tag's shadow). A parent that paints the badge itself can call paint().
class OrvalisIcon : public QWidget {
    Q_OBJECT
public:
    OrvalisIcon(qreal size, QColor color, QString label, QWidget* parent = nullptr);

    void setInputs(qreal size, QColor color, const QString& label);
    qreal badgeSize() const { return _size; }
    QColor color() const { return _color; }
    QString label() const { return _label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Geometry in the badge box's coordinates (origin at the box's top-left corner).
    static qreal boxSide(qreal size) { return 1.3 * size; }
    static QRectF glyphRect(qreal size);
    static QRectF tagRect(qreal size, const QString& label, const QFont& baseFont = QFont());
    // The tag's text, its rectangle and its shadow reach at most this far beyond the box.
    static QMarginsF overhang(qreal size, const QString& label, const QFont& baseFont = QFont());

    // Paints the whole badge (glyph, then tag) with its box's top-left corner at `boxTopLeft`.
    static void paint(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color, const QString& label,
                      const QFont& baseFont = QFont());
    static void paintGlyph(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color);
    static void paintTag(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color, const QString& label,
                         const QFont& baseFont = QFont());

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _updateTagLayer();

    qreal _size;
    QColor _color;
    QString _label;
    QPointer<OverflowLayer> _tagLayer;
};
