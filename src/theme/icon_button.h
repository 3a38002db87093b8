#pragma once

#include "theme/theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

class MaterialToolTip;

// A Material icon button: one icon centred in a round target (40 × 40 unless given),
// with a round state layer in the icon's colour on hover (8 %), focus and press (10 %).
// Its tooltip is shown in the Material look and is also its accessible name.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDefaultTarget = 40;
    static constexpr qreal kDefaultIconSize = 24;

    explicit IconButton(QWidget* parent = nullptr);
    IconButton(const QString& iconName, qreal iconSize, const QString& toolTip, QWidget* parent = nullptr);

    void setTheme(const Theme& theme);
    void setIconName(const QString& name);
    QString iconName() const { return _iconName; }
    void setIconSize(qreal size);
    qreal iconSize() const { return _iconSize; }
    // The icon's colour; an invalid colour means the theme's default icon colour.
    void setIconColor(const QColor& color);
    // The colour the icon is painted in now (the disabled colour while disabled).
    QColor effectiveIconColor() const;
    void setTargetSize(QSize size);
    QSize targetSize() const { return _targetSize; }
    // Corner radius of the state layer; negative (the default) makes it round.
    void setStateLayerRadius(qreal radius);
    // Makes the button a toggle that is on or off, as assistive technology reads it. Only its
    // owner switches it: a click reports `clicked` and leaves the state as it is.
    void setOnState(bool on);

    QSize sizeHint() const override { return _targetSize; }
    QSize minimumSizeHint() const override { return _targetSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    Theme _theme;
    QString _iconName;
    qreal _iconSize = kDefaultIconSize;
    QColor _iconColor;
    QSize _targetSize{kDefaultTarget, kDefaultTarget};
    qreal _stateLayerRadius = -1;
    bool _hovered = false;
    MaterialToolTip* _toolTip;
};
