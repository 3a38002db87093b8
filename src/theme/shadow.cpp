/*
 * Turns an elevation or a box shadow description into soft shadows painted under a rounded shape.
 * Elevations are blended from a level table into a key and an ambient shadow, which callers
 * measure with the extent functions and hand to the paint functions. Painting looks for a blurred
 * picture in a process-wide cache and, on a miss, rasterises the spread shape, blurs it and stores
 * it. Sizes stay in logical pixels until the picture is made for the painter's pixel ratio.
 */
#include "theme/shadow.h"

#include "theme/image_blur.h"
#include "theme/paint_scale.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

// A radius of 0 gives 0, not the formula's 0.5, so an unblurred shadow keeps a hard edge.
qreal BoxShadow::blurSigma() const
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

QMarginsF BoxShadow::extent() const
{
    // Three standard deviations cover practically all of a Gaussian. The offset takes reach from
    // one side and adds it to the other: blur 4, spread 0 and offset y 2 give a reach of 9, so 7
    // above and 11 below.
    const qreal reach = spreadRadius + std::ceil(3 * blurSigma());
    return QMarginsF(qMax<qreal>(0, reach - offset.x()), qMax<qreal>(0, reach - offset.y()),
                     qMax<qreal>(0, reach + offset.x()), qMax<qreal>(0, reach + offset.y()));
}

// Takes the largest reach per edge, not the sum, because the shadows all start from the same
// shape. An empty list gives zero margins.
QMarginsF shadowExtent(const QList<BoxShadow>& shadows)
{
    QMarginsF result;
    for (const BoxShadow& shadow : shadows) {
        const QMarginsF e = shadow.extent();
        result = QMarginsF(qMax(result.left(), e.left()), qMax(result.top(), e.top()), qMax(result.right(), e.right()),
                           qMax(result.bottom(), e.bottom()));
    }
    return result;
}

namespace {

// The Material elevation levels: a sharp key shadow and a wider ambient one, black at
// 30 % and 15 %. Each row: elevation, key offset y, key blur, ambient offset y, ambient
// blur, ambient spread (blurs as Gaussian standard deviations).
struct ElevationLevel {
    qreal elevation, keyOffset, keySigma, ambientOffset, ambientSigma, ambientSpread;
};
// Rows must stay in strictly rising elevation: the lookup walks upwards, divides by the gap
// between neighbours and takes the last row as the maximum.
constexpr std::array<ElevationLevel, 6> kLevels{{
    {0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1.5, 1},
    {3, 1, 1, 2, 3, 2},
    {6, 1, 1.5, 4, 4, 3},
    {8, 2, 1.5, 6, 5, 4},
    {12, 4, 2, 8, 6, 6},
}};

// The inverse of blurSigma(). Deviations up to 0.5 have no positive radius, so they get a tiny one
// that still blurs by about 0.5.
qreal radiusForSigma(qreal sigma)
{
    return sigma > 0.5 ? (sigma - 0.5) / 0.57735 : 0.01;
}

}  // namespace

QList<BoxShadow> elevationShadows(qreal elevation)
{
    if (elevation <= 0)
        return {};
    // Clamping to the last row also guarantees that the search below stops inside the table.
    elevation = qMin(elevation, kLevels.back().elevation);
    std::size_t upper = 1;
    while (kLevels[upper].elevation < elevation)
        ++upper;
    const ElevationLevel& b = kLevels[upper];
    // Below level 1 the level-1 shadow fades in instead of shrinking to nothing.
    const ElevationLevel& a = upper == 1 ? b : kLevels[upper - 1];
    // Elevation 4 lies between rows 3 and 6, so t is 1/3 and the ambient offset becomes 2 + 2/3.
    // Elevation 0.5 uses row 1 unchanged with its opacity halved.
    const qreal t = upper == 1 ? 1.0 : (elevation - a.elevation) / (b.elevation - a.elevation);
    const qreal fade = upper == 1 ? elevation / b.elevation : 1.0;
    auto mix = [t](qreal from, qreal to) { return from + (to - from) * t; };

    const BoxShadow key{QColor(0, 0, 0, qRound(0.30 * 255 * fade)), QPointF(0, mix(a.keyOffset, b.keyOffset)),
                        radiusForSigma(mix(a.keySigma, b.keySigma)), 0};
    const BoxShadow ambient{QColor(0, 0, 0, qRound(0.15 * 255 * fade)),
                            QPointF(0, mix(a.ambientOffset, b.ambientOffset)),
                            radiusForSigma(mix(a.ambientSigma, b.ambientSigma)), mix(a.ambientSpread, b.ambientSpread)};
    return {key, ambient};
}

namespace {

// The offset is left out because it only moves the finished picture; shadows differing in nothing
// else share one entry.
QString cacheKey(QSizeF size, qreal radius, const BoxShadow& shadow, qreal dpr)
{
    return QStringLiteral("%1x%2 r%3 c%4 b%5 s%6 @%7")
        .arg(size.width())
        .arg(size.height())
        .arg(radius)
        .arg(shadow.color.rgba(), 0, 16)
        .arg(shadow.blurRadius)
        .arg(shadow.spreadRadius)
        .arg(dpr);
}

QCache<QString, QImage>& shadowCache()
{
    static QCache<QString, QImage> cache(16 * 1024 * 1024);  // cost in bytes
    return cache;
}

// The blurred shadow picture, with its shape's top-left corner `margin` logical pixels in.
QImage makeShadowImage(QSizeF shapeSize, qreal radius, const BoxShadow& shadow, qreal dpr, qreal margin)
{
    const QSize pixels((QSizeF(shapeSize.width() + 2 * margin, shapeSize.height() + 2 * margin) * dpr)
                           .toSize()
                           .expandedTo(QSize(1, 1)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur works on the pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        const QRectF shape =
            QRectF(QPointF(margin, margin), shapeSize)
                .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius, shadow.spreadRadius);
        // The corners grow or shrink with the spread, and a negative result becomes a square
        // corner.
        const qreal r = qMax<qreal>(0, radius + shadow.spreadRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow.color);
        p.drawRoundedRect(shape, qMin(r, shape.width() / 2), qMin(r, shape.height() / 2));
    }
    gaussianBlur(image, shadow.blurSigma() * dpr);
    // Set only after drawing, since the painter would otherwise apply the ratio on top of the
    // explicit scale.
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace

void paintBoxShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, const BoxShadow& shadow)
{
    if (shadow.color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal dpr = devicePixelScale(painter);
    // The same reach as in extent(), plus one pixel of room for antialiased edges.
    const qreal margin = shadow.spreadRadius + std::ceil(3 * shadow.blurSigma()) + 1;
    const QPointF origin = shape.topLeft() + shadow.offset - QPointF(margin, margin);
    const QString key = cacheKey(shape.size(), cornerRadius, shadow, dpr);
    QCache<QString, QImage>& cache = shadowCache();
    if (const QImage* cached = cache.object(key)) {
        painter.drawImage(origin, *cached);
        return;
    }
    const QImage image = makeShadowImage(shape.size(), cornerRadius, shadow, dpr, margin);
    painter.drawImage(origin, image);
    const qsizetype cost = qMax<qsizetype>(1, image.sizeInBytes());
    // The cache owns the inserted copy, which shares its pixels with the local image. A picture
    // above the whole budget is not stored and is made anew on each paint.
    if (cost <= cache.maxCost())
        cache.insert(key, new QImage(image), cost);
}

void paintBoxShadows(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QList<BoxShadow>& shadows)
{
    for (const BoxShadow& shadow : shadows)
        paintBoxShadow(painter, shape, cornerRadius, shadow);
}
