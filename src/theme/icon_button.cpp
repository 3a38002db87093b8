/*
 * Paints a single icon over an optional state layer and keeps pointer, tooltip and accessible name
 * in step with the button's state. Setters store a value and schedule a repaint; paintEvent then
 * derives colours from the stored theme, the enabled state and the current interaction, so nothing
 * derived needs refreshing.
 */
#include "theme/icon_button.h"

#include "theme/material_icon.h"
#include "theme/material_tooltip.h"
#include "theme/state_layer.h"

#include <QEnterEvent>
#include <QPainter>

IconButton::IconButton(QWidget* parent) : QAbstractButton(parent), _toolTip(new MaterialToolTip(this))
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

IconButton::IconButton(const QString& iconName, qreal iconSize, const QString& toolTip, QWidget* parent)
    : IconButton(parent)
{
    setIconName(iconName);
    setIconSize(iconSize);
    setToolTip(toolTip);
}

void IconButton::setTheme(const Theme& theme)
{
    _theme = theme;
    _toolTip->setTheme(theme);
    update();
}

void IconButton::setIconName(const QString& name)
{
    if (name == _iconName)
        return;
    _iconName = name;
    update();
}

void IconButton::setIconSize(qreal size)
{
    _iconSize = size;
    update();
}

void IconButton::setIconColor(const QColor& color)
{
    _iconColor = color;
    update();
}

// Disabled wins over a colour set by the owner, which is kept and returns on enabling.
QColor IconButton::effectiveIconColor() const
{
    if (!isEnabled())
        return _theme.disabledContentColor();
    return _iconColor.isValid() ? _iconColor : _theme.defaultIconColor();
}

void IconButton::setTargetSize(QSize size)
{
    _targetSize = size;
    // Both size hints return the target size and the size policy is fixed, so the layout has to
    // ask again.
    updateGeometry();
    update();
}

void IconButton::setOnState(bool on)
{
    // Must come first, since Qt ignores setChecked on a button that is not checkable.
    setCheckable(true);
    setChecked(on);
}

void IconButton::setStateLayerRadius(qreal radius)
{
    _stateLayerRadius = radius;
    update();
}

bool IconButton::event(QEvent* event)
{
    // Each tooltip change overwrites the accessible name, including one set separately.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return QAbstractButton::event(event);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor content = effectiveIconColor();
    // _hovered follows only enter and leave events, so the enabled state is checked here to keep a
    // disabled button from showing hover.
    const InteractionState state{_hovered && isEnabled(), hasFocus() && isEnabled(), isDown()};
    const QColor layer = stateLayerColor(content, state);
    const QRectF area(rect());
    if (layer.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        if (_stateLayerRadius < 0) {
            // The circle takes the shorter side: a 48 × 40 target gets a centred circle 40 across.
            const qreal side = qMin(area.width(), area.height());
            painter.drawEllipse(QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        } else {
            painter.drawRoundedRect(area, _stateLayerRadius, _stateLayerRadius);
        }
    }
    const QRectF iconRect(area.center() - QPointF(_iconSize / 2, _iconSize / 2), QSizeF(_iconSize, _iconSize));
    MaterialIcon::paint(painter, iconRect, _iconName, content);
}
