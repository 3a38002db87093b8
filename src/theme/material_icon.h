#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Material icons painted from their vector outlines, tinted to any colour at any size.
// Names are the file names under resources/icons without ".svg" ("folder_open",
// "view_sidebar_outlined"). Pictures are made at the device's pixel ratio and kept in a
// cache keyed by name, size, colour and ratio.
namespace MaterialIcon {

QString resourcePath(const QString& name);
bool exists(const QString& name);

// The icon tinted with `color` in a square of `size` logical pixels, as an image of
// size × dpr device pixels whose device pixel ratio is `dpr`. A null image for an unknown name.
QImage image(const QString& name, qreal size, const QColor& color, qreal dpr);

// Paints the icon into the square `target` (logical pixels of the painter), crisp at the
// painter's device pixel ratio and scale. An unknown name paints nothing.
void paint(QPainter& painter, const QRectF& target, const QString& name, const QColor& color);

}  // namespace MaterialIcon
