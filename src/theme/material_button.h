#pragma once

#include "theme/state_layer.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <optional>

class OverflowLayer;

// The three Material button kinds the program paints.
enum class ButtonVariant { Elevated, Filled, Outlined };

// What a use of a button changes from its kind's Material defaults; every unset field
// keeps the default of the variant for the theme.
struct ButtonLook {
    std::optional<QMarginsF> padding;
    std::optional<qreal> cornerRadius;  // unset: fully rounded ends
    std::optional<QColor> fill;
    std::optional<QColor> content;  // label and icon
    std::optional<QColor> outline;
    std::optional<qreal> outlineWidth;
    std::optional<TextStyle> label;
    std::optional<qreal> iconSize;
    std::optional<qreal> iconGap;
    std::optional<qreal> elevation;        // at rest
    std::optional<qreal> raisedElevation;  // hovered or focused
    std::optional<qreal> pressedElevation;
    std::optional<QColor> overlay;  // colour of the hover, focus and press layer
    std::optional<QSizeF> minimumSize;

    // A resting elevation given by the use: the button then rises by 2 while hovered or
    // focused and by 6 while pressed.
    ButtonLook& withElevation(qreal rest);
};

// Every value a button is painted with, after applying the look to the defaults.
struct ResolvedButtonLook {
    QMarginsF padding;
    std::optional<qreal> cornerRadius;
    QColor fill;
    QColor content;
    QColor outline;
    qreal outlineWidth = 0;
    TextStyle label;
    QString fontFamily;
    qreal iconSize = 18;
    qreal iconGap = 8;
    qreal elevation = 0;
    qreal raisedElevation = 0;
    qreal pressedElevation = 0;
    QColor overlay;
    QSizeF minimumSize;

    qreal elevationFor(const InteractionState& state) const;
};

// The Material defaults of `variant` for `theme`, overridden by `look`. A disabled button
// takes the Material disabled colours and no elevation whatever the look says.
ResolvedButtonLook resolveButtonLook(ButtonVariant variant, const ButtonLook& look, const Theme& theme, bool enabled,
                                     bool hasIcon);

// A painted Material button (elevated, filled or outlined): an optional leading icon and a
// label, centred in a rounded container with the state layer and the elevation shadow. It
// may be stretched wider than its content; the content stays centred.
class MaterialButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MaterialButton(ButtonVariant variant, QWidget* parent = nullptr);
    MaterialButton(ButtonVariant variant, const QString& text, QWidget* parent = nullptr);

    ButtonVariant variant() const { return _variant; }
    void setTheme(const Theme& theme);
    void setLook(const ButtonLook& look);
    const ButtonLook& look() const { return _look; }
    void setIconName(const QString& name);
    QString iconName() const { return _iconName; }

    ResolvedButtonLook resolved() const;
    InteractionState interactionState() const;
    qreal currentElevation() const;
    // The container in the widget's coordinates and its corner radius.
    QRectF containerRect() const { return QRectF(rect()); }
    qreal containerRadius() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _lookChanged();
    void _updateShadow();
    qreal _contentWidth(const ResolvedButtonLook& look) const;

    ButtonVariant _variant;
    Theme _theme;
    ButtonLook _look;
    QString _iconName;
    bool _hovered = false;
    QSize _lastSizeHint;
    QPointer<OverflowLayer> _shadowLayer;
};
