#pragma once

#include "theme/theme.h"

#include <QWidget>

class CentredColumn;
class OrvalisIcon;
class SurfaceBox;
class TextLabel;

// Laid over the whole window while a file is dragged over it: a veil of black (dark
// theme) or white (light theme) at 85 %, and in its centre the badge on a primary-container
// disc with "Solte o arquivo PDF aqui" and a line saying the file opens at once. Shows
// only; the page owns the drop handling, so the overlay lets every mouse and drag event through.
class DropOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kVeilOpacity = 0.85;
    static constexpr qreal kBadgeSize = 64;
    static constexpr int kDiscPadding = 24;

    explicit DropOverlay(QWidget* parent = nullptr);
    void rebuild(const Theme& theme);

    QColor veilColor() const;
    // The disc holding the badge, in the overlay's coordinates.
    QRect discGeometry() const;
    QRect badgeGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Theme _theme;
    CentredColumn* _column;
    SurfaceBox* _disc;
    OrvalisIcon* _badge;
    TextLabel* _title;
    TextLabel* _subtitle;
};
