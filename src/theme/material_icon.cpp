/*
 * Turns SVG outlines into tinted pictures and paints them aligned to device pixels. paint() asks
 * image() for a picture at the painter's scale; image() looks in a cache bounded by bytes and
 * calls render() on a miss. Parsed outlines are kept separately by name, so another size or colour
 * needs no new parsing.
 */
#include "theme/material_icon.h"

#include "theme/paint_scale.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace MaterialIcon {

namespace {

QCache<QString, QImage>& imageCache()
{
    // A 24 pixel icon at ratio 2 takes 48 * 48 * 4 = 9216 bytes, so about 900 of them fit.
    static QCache<QString, QImage> cache(8 * 1024 * 1024);  // cost in bytes
    return cache;
}

// One parsed renderer per icon; parsing the outline is the costly part of a new size.
QSvgRenderer* renderer(const QString& name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(name);
    if (found == renderers.end()) {
        auto svg = std::make_shared<QSvgRenderer>(resourcePath(name));
        // A file that fails to parse is stored as null, so it is not parsed again on later
        // requests.
        found = renderers.insert(name, svg->isValid() ? svg : nullptr);
    }
    return found->get();
}

QImage render(const QString& name, qreal size, const QColor& color, qreal dpr)
{
    QSvgRenderer* svg = renderer(name);
    // At least one pixel, as a tiny size could round to 0 and give a null image.
    const int pixels = qMax(1, static_cast<int>(std::lround(size * dpr)));
    if (!svg)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg->render(&painter, QRectF(0, 0, pixels, pixels));
    // Keep the outline's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, pixels, pixels), color);
    painter.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/resources/icons/%1.svg").arg(name);
}

bool exists(const QString& name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QImage image(const QString& name, qreal size, const QColor& color, qreal dpr)
{
    if (size <= 0 || dpr <= 0 || !exists(name))
        return {};
    // The colour goes in as eight hex digits including alpha, so tints that differ in opacity
    // alone get separate entries.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(dpr);
    QCache<QString, QImage>& cache = imageCache();
    if (const QImage* cached = cache.object(key))
        return *cached;
    const QImage made = render(name, size, color, dpr);
    // The cache owns the copy and may evict or refuse it at once, so the local image is returned
    // rather than the inserted pointer.
    if (!made.isNull())
        cache.insert(key, new QImage(made), qMax<qsizetype>(1, made.sizeInBytes()));
    return made;
}

void paint(QPainter& painter, const QRectF& target, const QString& name, const QColor& color)
{
    // A target that is not square gets the largest square that fits, centred.
    const qreal size = qMin(target.width(), target.height());
    const QImage picture = image(name, size, color, devicePixelScale(painter));
    if (picture.isNull())
        return;
    // Snap the picture to whole device pixels, so it is copied rather than resampled.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF wanted = target.center() - QPointF(size / 2, size / 2);
    // With no transform and a ratio of 2, a left edge at 5.15 is device pixel 10.3, which rounds
    // to 10 and maps back to 5.0.
    const QPointF onDevice = painter.worldTransform().map(wanted) * dpr;
    const QPointF snapped =
        painter.worldTransform().inverted().map(QPointF(std::round(onDevice.x()), std::round(onDevice.y())) / dpr);
    painter.drawImage(QRectF(snapped, QSizeF(size, size)), picture);
}

}  // namespace MaterialIcon
