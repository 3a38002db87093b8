/*
 * Resolves and paints Material buttons. The variant's defaults, the caller's look, the theme and
 * the enabled state are merged into one resolved look, which sizing, painting and the shadow
 * compute afresh when they need it instead of storing it. Setters and enabled changes go through
 * _lookChanged(), which refreshes layout, shadow and button. Hover, focus and press only alter the
 * interaction state, from which the current elevation and the state layer follow. The shadow is
 * painted by a separate layer below the button, so it needs its own update.
 */
#include "theme/material_button.h"

#include "theme/material_icon.h"
#include "theme/overflow_layer.h"
#include "theme/shadow.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Sets all three elevations, so a rest of 1 gives 3 and 7. Setting the elevation field alone would
// instead hold the button at one height in every state, see resolveButtonLook().
ButtonLook& ButtonLook::withElevation(qreal rest)
{
    elevation = rest;
    raisedElevation = rest + 2;
    pressedElevation = rest + 6;
    return *this;
}

qreal ResolvedButtonLook::elevationFor(const InteractionState& state) const
{
    // Press is tested first because a button pressed with the mouse is normally hovered too.
    if (state.pressed)
        return pressedElevation;
    if (state.hovered || state.focused)
        return raisedElevation;
    return elevation;
}

namespace {

struct VariantDefaults {
    QColor fill;
    QColor content;
    QColor outline;
    qreal outlineWidth;
    qreal rest, raised, pressed;
};

// The last three numbers are the elevations at rest, raised and pressed: an elevated button goes
// from 1 to 3 on hover and back to 1 when pressed.
VariantDefaults defaultsFor(ButtonVariant variant, const Theme& theme)
{
    const ColorScheme& c = theme.colors;
    switch (variant) {
    case ButtonVariant::Elevated:
        return {c.surfaceContainerLow(), c.primary(), Qt::transparent, 0, 1, 3, 1};
    case ButtonVariant::Filled:
        return {c.primary(), c.onPrimary(), Qt::transparent, 0, 0, 1, 0};
    case ButtonVariant::Outlined:
        return {Qt::transparent, c.primary(), c.outline(), 1, 0, 0, 0};
    }
    return {};
}

}  // namespace

ResolvedButtonLook resolveButtonLook(ButtonVariant variant, const ButtonLook& look, const Theme& theme, bool enabled,
                                     bool hasIcon)
{
    const VariantDefaults defaults = defaultsFor(variant, theme);
    ResolvedButtonLook r;
    // With an icon the icon's side gets 16 instead of 24.
    r.padding = look.padding.value_or(QMarginsF(hasIcon ? 16 : 24, 0, 24, 0));
    // Stays unset when the look leaves it out, since fully rounded ends depend on the widget's
    // size; containerRadius() settles it.
    r.cornerRadius = look.cornerRadius;
    r.fill = look.fill.value_or(defaults.fill);
    r.content = look.content.value_or(defaults.content);
    r.outline = look.outline.value_or(defaults.outline);
    // An outline colour given without a width gets a width of 1; otherwise a filled button, whose
    // default width is 0, would not show it.
    r.outlineWidth = look.outlineWidth.value_or(look.outline ? 1.0 : defaults.outlineWidth);
    r.label = look.label.value_or(theme.text.labelLarge);
    r.fontFamily = theme.fontFamily;
    r.iconSize = look.iconSize.value_or(18);
    r.iconGap = look.iconGap.value_or(8);
    r.elevation = look.elevation.value_or(defaults.rest);
    // A look with just a resting elevation keeps it while hovered and pressed, rather than falling
    // back to the variant's values, which might be lower.
    r.raisedElevation = look.raisedElevation.value_or(look.elevation ? *look.elevation : defaults.raised);
    r.pressedElevation = look.pressedElevation.value_or(look.elevation ? *look.elevation : defaults.pressed);
    // Follows the resolved content colour, so a look that changes the label colour tints the state
    // layer to match.
    r.overlay = look.overlay.value_or(r.content);
    r.minimumSize = look.minimumSize.value_or(QSizeF(64, 40));
    if (!enabled) {
        const QColor disabledContainer = withOpacity(theme.colors.onSurface(), 0.12);
        // Parts that were not visible stay that way: a disabled outlined button gets a gray
        // outline but no container fill.
        if (r.fill.alpha() > 0)
            r.fill = disabledContainer;
        if (r.outlineWidth > 0)
            r.outline = disabledContainer;
        r.content = theme.disabledContentColor();
        r.elevation = r.raisedElevation = r.pressedElevation = 0;
    }
    return r;
}

MaterialButton::MaterialButton(ButtonVariant variant, QWidget* parent) : QAbstractButton(parent), _variant(variant)
{
    // Focus comes by keyboard but not by clicking, so a clicked button does not stay in its
    // raised, focused state afterwards.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The callback reads geometry and elevation when it runs, so a state change needs a repaint of
    // the layer but no new callback.
    _shadowLayer = new OverflowLayer(this, OverflowLayer::Stacking::BelowHost, [this](QPainter& painter) {
        paintBoxShadows(painter, containerRect(), containerRadius(), elevationShadows(currentElevation()));
    });
    connect(this, &QAbstractButton::pressed, this, &MaterialButton::_updateShadow);
    connect(this, &QAbstractButton::released, this, &MaterialButton::_updateShadow);
    _lookChanged();
}

MaterialButton::MaterialButton(ButtonVariant variant, const QString& text, QWidget* parent)
    : MaterialButton(variant, parent)
{
    setText(text);
}

void MaterialButton::setTheme(const Theme& theme)
{
    _theme = theme;
    _lookChanged();
}

void MaterialButton::setLook(const ButtonLook& look)
{
    _look = look;
    _lookChanged();
}

void MaterialButton::setIconName(const QString& name)
{
    _iconName = name;
    _lookChanged();
}

ResolvedButtonLook MaterialButton::resolved() const
{
    return resolveButtonLook(_variant, _look, _theme, isEnabled(), !_iconName.isEmpty());
}

InteractionState MaterialButton::interactionState() const
{
    // A disabled button reports no interaction, though _hovered keeps its value for when it is
    // enabled again.
    if (!isEnabled())
        return {};
    return InteractionState{_hovered, hasFocus(), isDown()};
}

qreal MaterialButton::currentElevation() const
{
    return resolved().elevationFor(interactionState());
}

// The radius is capped at half the shorter side: a 100 x 40 button gets 20 when the radius is
// unset, and also when 30 is asked for.
qreal MaterialButton::containerRadius() const
{
    const QRectF box = containerRect();
    const qreal half = qMin(box.width(), box.height()) / 2;
    const std::optional<qreal> radius = resolved().cornerRadius;
    return radius ? qMin(*radius, half) : half;
}

// Shared by sizeHint() and paintEvent(), so the measured and the painted group agree. An 18 wide
// icon, a gap of 8 and a 50 wide label make 76; the gap is dropped when there is no label.
qreal MaterialButton::_contentWidth(const ResolvedButtonLook& look) const
{
    const QFontMetricsF metrics(look.label.font(look.fontFamily));
    qreal width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    if (!_iconName.isEmpty())
        width += look.iconSize + (text().isEmpty() ? 0 : look.iconGap);
    return width;
}

QSize MaterialButton::sizeHint() const
{
    const ResolvedButtonLook look = resolved();
    const qreal width = look.padding.left() + _contentWidth(look) + look.padding.right();
    const qreal contentHeight = qMax(look.label.lineHeight, _iconName.isEmpty() ? 0.0 : look.iconSize);
    const qreal height = look.padding.top() + contentHeight + look.padding.bottom();
    // Rounded up so that a fractional text width is not cut off. With the default padding, a
    // content width of 76 with an icon gives 16 + 76 + 24 = 116, while a bare label 10 wide gives
    // 58 and is raised to the minimum of 64.
    return QSize(static_cast<int>(std::ceil(qMax(width, look.minimumSize.width()))),
                 static_cast<int>(std::ceil(qMax(height, look.minimumSize.height()))));
}

void MaterialButton::_lookChanged()
{
    // Rebuilds hand the same look many times over; only a new size needs a new layout.
    const QSize hint = sizeHint();
    if (hint != _lastSizeHint) {
        _lastSizeHint = hint;
        updateGeometry();
    }
    _updateShadow();
    update();
}

void MaterialButton::_updateShadow()
{
    // The QPointer becomes null if the layer is destroyed before the button.
    if (!_shadowLayer)
        return;
    const ResolvedButtonLook look = resolved();
    // Room is reserved for the highest elevation of any state, so the overhang stays the same
    // while the button is hovered or pressed.
    const qreal highest = qMax(look.elevation, qMax(look.raisedElevation, look.pressedElevation));
    _shadowLayer->setOverhang(shadowExtent(elevationShadows(highest)));
    _shadowLayer->update();
}

void MaterialButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    _updateShadow();
    update();
    QAbstractButton::enterEvent(event);
}

void MaterialButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    _updateShadow();
    update();
    QAbstractButton::leaveEvent(event);
}

void MaterialButton::focusInEvent(QFocusEvent* event)
{
    // The base handler already repaints the button itself, which leaves the shadow to refresh.
    QAbstractButton::focusInEvent(event);
    _updateShadow();
}

void MaterialButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    _updateShadow();
}

void MaterialButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Also arrives when a parent is enabled or disabled. Colours and elevations depend on the
    // enabled state, so the look is resolved again.
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        _lookChanged();
    }
}

void MaterialButton::paintEvent(QPaintEvent*)
{
    const ResolvedButtonLook look = resolved();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = containerRect();
    const qreal radius = containerRadius();
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(shape);
    // Drawn over the fill with the same path, and before outline and content so that it does not
    // tint them.
    const QColor layer = stateLayerColor(look.overlay, interactionState());
    if (layer.alpha() > 0) {
        painter.setBrush(layer);
        painter.drawPath(shape);
    }
    if (look.outlineWidth > 0 && look.outline.alpha() > 0) {
        // The outline lies inside the container's edge.
        const qreal inset = look.outlineWidth / 2;
        // A stroke is centred on its path: width 1 means an inset of 0.5, and a corner radius of
        // 20 shrinks to 19.5 to stay concentric with the container.
        const qreal outlineRadius = qMax<qreal>(0, radius - inset);
        painter.setPen(QPen(look.outline, look.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), outlineRadius, outlineRadius);
        painter.setPen(Qt::NoPen);
    }

    // Content: icon, gap, label, centred as one group in the space inside the padding.
    const QRectF inside = box.marginsRemoved(look.padding);
    // The uneven default padding of 16 and 24 puts the group 4 left of the widget's centre when
    // there is an icon.
    qreal x = inside.center().x() - _contentWidth(look) / 2;
    const qreal centreY = inside.center().y();
    if (!_iconName.isEmpty()) {
        MaterialIcon::paint(painter, QRectF(x, centreY - look.iconSize / 2, look.iconSize, look.iconSize), _iconName,
                            look.content);
        x += look.iconSize + look.iconGap;
    }
    if (!text().isEmpty()) {
        const QFont font = look.label.font(look.fontFamily);
        const QFontMetricsF metrics(font);
        const qreal line = look.label.lineHeight;
        // Splits the line height in the ratio of ascent to descent. With centreY 20, a line of 20,
        // ascent 15 and descent 5, the baseline is 20 - 10 + 15 = 25.
        const qreal baseline = centreY - line / 2 + line * metrics.ascent() / (metrics.ascent() + metrics.descent());
        painter.setFont(font);
        painter.setPen(look.content);
        painter.drawText(QPointF(x, baseline), text());
    }
}
