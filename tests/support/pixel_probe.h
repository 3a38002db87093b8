#pragma once

// Reading what a widget painted: colours at points, the strongest ink in a region, and
// the extent of a colour along a row or column.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <cstdlib>

namespace pixels {

inline QImage grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QColor at(const QImage& image, QPointF point)
{
    return image.pixelColor(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

inline int distance(const QColor& a, const QColor& b)
{
    return qMax(qMax(std::abs(a.red() - b.red()), std::abs(a.green() - b.green())),
                qMax(std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return distance(a, b) <= tolerance;
}

// `color` painted with its alpha over the opaque `background`.
inline QColor over(const QColor& color, const QColor& background)
{
    const double a = color.alphaF();
    auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1 - a)); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

// The pixel in `region` that differs most from `background`: for text, the colour of its
// fully covered pixels.
inline QColor strongestInk(const QImage& image, const QRect& region, const QColor& background)
{
    QColor best = background;
    int bestDistance = -1;
    const QRect clipped = region.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = distance(c, background);
            if (d > bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
    }
    return best;
}

// How many pixels of `region` are within `tolerance` of `color`.
inline int count(const QImage& image, const QRect& region, const QColor& color, int tolerance = 2)
{
    int found = 0;
    const QRect clipped = region.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            found += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return found;
}

// The smallest rectangle holding every pixel of `region` that differs from `background`
// by more than `tolerance`; empty when there is none.
inline QRect inkBounds(const QImage& image, const QRect& region, const QColor& background, int tolerance = 8)
{
    QRect bounds;
    const QRect clipped = region.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (distance(image.pixelColor(x, y), background) > tolerance)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Along row y from x = from towards x = to, the last x still within `tolerance` of `color`
// before it is left for good; -1 when the row never shows the colour.
inline int lastOfRun(const QImage& image, int y, int from, int to, const QColor& color, int tolerance = 24)
{
    const int step = from <= to ? 1 : -1;
    int last = -1;
    for (int x = from; x != to + step; x += step) {
        if (near(image.pixelColor(x, y), color, tolerance))
            last = x;
        else if (last >= 0)
            break;
    }
    return last;
}

inline int lastOfColumnRun(const QImage& image, int x, int from, int to, const QColor& color, int tolerance = 24)
{
    const int step = from <= to ? 1 : -1;
    int last = -1;
    for (int y = from; y != to + step; y += step) {
        if (near(image.pixelColor(x, y), color, tolerance))
            last = y;
        else if (last >= 0)
            break;
    }
    return last;
}

}  // namespace pixels

// A widget filled with one colour, to put painted parts on a known background.
class SolidBackdrop : public QWidget {
public:
    explicit SolidBackdrop(const QColor& color, QWidget* parent = nullptr) : QWidget(parent), _color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _color);
    }

private:
    QColor _color;
};
