// Renders the application icon with the brand badge's own painter: the white badge on a
// rounded square of the brand blue. Run at build time on the offscreen platform.
//
//   render-app-icon --hicolor DIR SIZE...   writes DIR/<SIZE>x<SIZE>/apps/orvalis-viewer.png
//   render-app-icon --iconset DIR           writes the macOS icon set (icon_16x16.png ...)

#include "theme/theme.h"
#include "widgets/orvalis_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The badge's painted extent in multiples of its size: the glyph starts at 0.15 (its ear
// tips 0.05 lower), the tag ends at 1.35 to the right and 1.48 at the bottom.
constexpr qreal kBadgeLeft = 0.15;
constexpr qreal kBadgeTop = 0.20;
constexpr qreal kBadgeRight = 1.35;
constexpr qreal kBadgeBottom = 1.48;

// The rounded square leaves 1/16 of the icon free on every side, like other desktop icons.
constexpr qreal kMargin = 1.0 / 16;
constexpr qreal kCornerRadius = 0.2;  // of the square's side
constexpr qreal kBadgeSize = 0.46;    // of the icon's side

QImage renderIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF square = QRectF(0, 0, side, side).marginsRemoved(QMarginsF(1, 1, 1, 1) * (kMargin * side));
    QPainterPath background;
    background.addRoundedRect(square, kCornerRadius * square.width(), kCornerRadius * square.width());
    painter.fillPath(background, QColor::fromRgba(Theme::kLightSeed));

    const qreal size = kBadgeSize * side;
    const QPointF badgeCentre((kBadgeLeft + kBadgeRight) / 2 * size, (kBadgeTop + kBadgeBottom) / 2 * size);
    const QPointF boxTopLeft = square.center() - badgeCentre;
    painter.setClipPath(background);
    OrvalisIcon::paint(painter, boxTopLeft, size, Qt::white, QStringLiteral("PDF"));
    painter.end();
    return image;
}

bool save(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "render-app-icon: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int writeHicolor(const QString& dir, const QStringList& sizes)
{
    for (const QString& text : sizes) {
        bool ok = false;
        const int side = text.toInt(&ok);
        if (!ok || side < 8 || side > 4096) {
            std::fprintf(stderr, "render-app-icon: bad size %s\n", qPrintable(text));
            return 2;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/orvalis-viewer.png").arg(dir).arg(side);
        if (!save(renderIcon(side), path))
            return 1;
    }
    return 0;
}

int writeIconset(const QString& dir)
{
    for (int side : {16, 32, 128, 256, 512}) {
        const QString base = QStringLiteral("%1/icon_%2x%2").arg(dir).arg(side);
        if (!save(renderIcon(side), base + QStringLiteral(".png"))
            || !save(renderIcon(2 * side), base + QStringLiteral("@2x.png")))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() >= 3 && arguments[0] == QLatin1String("--hicolor"))
        return writeHicolor(arguments[1], arguments.mid(2));
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--iconset"))
        return writeIconset(arguments[1]);
    std::fprintf(stderr, "usage: render-app-icon --hicolor DIR SIZE... | --iconset DIR\n");
    return 2;
}
