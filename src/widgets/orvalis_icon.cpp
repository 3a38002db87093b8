/*
 * Draws the badge in two parts that share one square box: the widget paints the glyph itself, and
 * a callback given to its OverflowLayer paints the tag. The static geometry functions work from
 * the size, label and font alone, so the widget, the layer's margins and a parent calling paint()
 * agree on where things lie. New inputs or a new font go through _updateTagLayer(), which measures
 * the tag's reach again and then repaints the layer.
 */
#include "widgets/orvalis_icon.h"

#include "theme/accessible_role.h"
#include "theme/overflow_layer.h"
#include "theme/shadow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

double relativeLuminance(const QColor& color)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    // The alpha is ignored. The blue 0xFF0066FF has no red, its green of 0.4 becomes about 0.133,
    // and the sum is about 0.167, so a tag filled with it gets white text.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor badgeTagTextColorForLuminance(double luminance)
{
    return luminance > 0.5 ? QColor::fromRgba(0xFF0066FF) : QColor::fromRgba(0xFFFFFFFF);
}

QColor badgeTagTextColor(const QColor& fill)
{
    return badgeTagTextColorForLuminance(relativeLuminance(fill));
}

// ---- DogIconPainter ----

QPainterPath DogIconPainter::headOutline(QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath head;
    head.moveTo(0.15 * w, 0.35 * h);
    head.lineTo(0.10 * w, 0.05 * h);  // left ear tip
    head.lineTo(0.35 * w, 0.25 * h);
    head.lineTo(0.65 * w, 0.25 * h);
    head.lineTo(0.90 * w, 0.05 * h);  // right ear tip
    head.lineTo(0.85 * w, 0.35 * h);
    head.quadTo(0.95 * w, 0.60 * h, 0.50 * w, 0.95 * h);  // right cheek down to the chin
    head.quadTo(0.05 * w, 0.60 * h, 0.15 * w, 0.35 * h);  // chin up the left cheek
    head.closeSubpath();
    return head;
}

namespace {

// The four holes, in the order they are cut: the brow notch, the left eye, the right eye, the nose.
void cutHoles(QPainter& painter, QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The notch's top edge lies on the brow line at 0.25 × height, so the cut opens to the outside
    // between the ears instead of leaving a bridge of colour above it.
    const QPointF notch[] = {{0.45 * w, 0.25 * h}, {0.55 * w, 0.25 * h}, {0.50 * w, 0.60 * h}};
    painter.drawPolygon(notch, 3);
    painter.drawEllipse(QPointF(0.35 * w, 0.45 * h), 0.06 * w, 0.06 * w);
    painter.drawEllipse(QPointF(0.65 * w, 0.45 * h), 0.06 * w, 0.06 * w);
    painter.drawEllipse(QPointF(0.50 * w, 0.78 * h), 0.08 * w, 0.08 * w);
}

}  // namespace

void DogIconPainter::paint(QPainter& painter, QSizeF size) const
{
    if (size.isEmpty())
        return;
    // The layer covers the device pixels under the glyph's area and nothing more.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Coordinates pass through the world transform first and the device's pixel ratio second, so
    // the layer is drawn at the device's own resolution.
    const QTransform toDevice = painter.worldTransform() * QTransform::fromScale(dpr, dpr);
    const QRect pixels = toDevice.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect();
    if (pixels.isEmpty())
        return;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        layerPainter.setPen(Qt::NoPen);
        layerPainter.setBrush(_color);
        layerPainter.drawPath(headOutline(size));
        // Each cut removes what the layer holds beneath it, one shape after another.
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // DestinationOut looks only at the source's alpha, so any opaque brush would cut the same
        // clear hole.
        layerPainter.setBrush(Qt::black);
        cutHoles(layerPainter, size);
    }
    // Set only after the drawing, which worked in raw pixels. drawImage() then shrinks the layer
    // back: at a ratio of 2, a layer whose corner is pixel (31, 31) is placed at (15.5, 15.5).
    layer.setDevicePixelRatio(dpr);
    painter.save();
    // The layer already contains the world transform; leaving it on the painter would apply it
    // twice.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(pixels.topLeft()) / dpr, layer);
    painter.restore();
}

// ---- OrvalisIcon ----

namespace {

// The tag's text is laid out at a whole reference pixel size and scaled down, so its size
// can be any fraction of a pixel whatever the device's resolution.
constexpr qreal kReferencePixelSize = 100;

struct TagText {
    QFont font;
    qreal scale;  // logical pixels per reference unit
};

TagText tagText(qreal size, const QFont& baseFont)
{
    const qreal fontSize = 0.28 * size;
    const qreal scale = fontSize / kReferencePixelSize;
    QFont font(baseFont);
    font.setPixelSize(static_cast<int>(kReferencePixelSize));
    font.setWeight(QFont::Black);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The spacing shrinks with the text, so it is divided by the scale first. At size 50 the font
    // size is 14, the scale 0.14 and the spacing about 3.57 units, which comes out as half a
    // logical pixel. A zero size has no scale to divide by.
    font.setLetterSpacing(QFont::AbsoluteSpacing, scale > 0 ? 0.5 / scale : 0);
    return {font, scale};
}

qreal tagTextWidth(qreal size, const QString& label, const QFont& baseFont)
{
    const TagText text = tagText(size, baseFont);
    return QFontMetricsF(text.font).horizontalAdvance(label) * text.scale;
}

qreal tagCornerRadius(qreal size, const QRectF& tag)
{
    // Radii larger than half a side shrink to fit, so a short tag ends in half circles.
    return qMin(0.2 * size, qMin(tag.width(), tag.height()) / 2);
}

BoxShadow tagShadow()
{
    return BoxShadow{QColor(0, 0, 0, qRound(0.15 * 255)), QPointF(0, 2), 4, 0};
}

}  // namespace

OrvalisIcon::OrvalisIcon(qreal size, QColor color, QString label, QWidget* parent)
    : QWidget(parent),
      _size(size),
      _color(color),
      _label(std::move(label))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Orvalis Viewer"));
    // The callback reads the members when it paints, so setInputs() needs only to store new values
    // and ask for a repaint.
    _tagLayer = new OverflowLayer(this, OverflowLayer::Stacking::AboveSiblings, [this](QPainter& painter) {
        paintTag(painter, QPointF(0, 0), _size, _color, _label, font());
    });
    _updateTagLayer();
}

void OrvalisIcon::setInputs(qreal size, QColor color, const QString& label)
{
    const bool resized = size != _size;
    _size = size;
    _color = color;
    _label = label;
    if (resized)
        updateGeometry();
    _updateTagLayer();
    update();
}

QSize OrvalisIcon::sizeHint() const
{
    // Size 50 gives 65, and size 48 gives 62.4, rounded up to 63. The tiny subtraction keeps a
    // product that lands a hair above a whole number from costing an extra pixel.
    const int side = static_cast<int>(std::ceil(boxSide(_size) - 1e-9));
    return QSize(side, side);
}

QRectF OrvalisIcon::glyphRect(qreal size)
{
    return QRectF(0.15 * size, 0.15 * size, size, size);
}

QRectF OrvalisIcon::tagRect(qreal size, const QString& label, const QFont& baseFont)
{
    // At size 100 the tag is 34 tall and runs from y = 114 to 148, with its right edge at x = 135.
    // A longer label moves only the left edge, which may go below zero.
    const qreal width = 2 * 0.12 * size + tagTextWidth(size, label, baseFont);
    const qreal height = 2 * 0.03 * size + 0.28 * size;
    const QPointF bottomRight(1.35 * size, 1.48 * size);
    return QRectF(bottomRight - QPointF(width, height), bottomRight);
}

QMarginsF OrvalisIcon::overhang(qreal size, const QString& label, const QFont& baseFont)
{
    const QRectF box(0, 0, boxSide(size), boxSide(size));
    const QRectF reach = tagRect(size, label, baseFont).marginsAdded(tagShadow().extent());
    // A side the tag does not cross gives a negative difference, clamped to zero. At size 100 the
    // box ends at 130, so the bottom margin is 148 - 130 = 18 plus the shadow's extent.
    return QMarginsF(qMax<qreal>(0, box.left() - reach.left()), qMax<qreal>(0, box.top() - reach.top()),
                     qMax<qreal>(0, reach.right() - box.right()), qMax<qreal>(0, reach.bottom() - box.bottom()));
}

void OrvalisIcon::paint(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color, const QString& label,
                        const QFont& baseFont)
{
    paintGlyph(painter, boxTopLeft, size, color);
    paintTag(painter, boxTopLeft, size, color, label, baseFont);
}

void OrvalisIcon::paintGlyph(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color)
{
    painter.save();
    painter.translate(boxTopLeft + glyphRect(size).topLeft());
    DogIconPainter(color).paint(painter, QSizeF(size, size));
    painter.restore();
}

void OrvalisIcon::paintTag(QPainter& painter, QPointF boxTopLeft, qreal size, const QColor& color, const QString& label,
                           const QFont& baseFont)
{
    if (size <= 0)
        return;
    const QRectF tag = tagRect(size, label, baseFont).translated(boxTopLeft);
    const qreal radius = tagCornerRadius(size, tag);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoxShadow(painter, tag, radius, tagShadow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(tag, radius, radius);

    // The line is exactly the font size tall; ascent and descent share it in their own ratio.
    const TagText text = tagText(size, baseFont);
    const QFontMetricsF metrics(text.font);
    // Only the ratio of ascent to descent matters, not their sum. With an ascent three times the
    // descent the share is 0.75, and the baseline lies 75 units down, or 0.21 × size.
    const qreal ascentShare = metrics.ascent() / (metrics.ascent() + metrics.descent());
    painter.translate(tag.left() + 0.12 * size, tag.top() + 0.03 * size);
    painter.scale(text.scale, text.scale);
    painter.setFont(text.font);
    painter.setPen(badgeTagTextColor(color));
    painter.drawText(QPointF(0, kReferencePixelSize * ascentShare), label);
    painter.restore();
}

void OrvalisIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(painter, QPointF(0, 0), _size, _color);
}

void OrvalisIcon::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _updateTagLayer();
}

void OrvalisIcon::_updateTagLayer()
{
    if (!_tagLayer)
        return;
    // A new colour leaves the overhang as it was, so the repaint is requested separately.
    _tagLayer->setOverhang(overhang(_size, _label, font()));
    _tagLayer->update();
}
