#pragma once

#include "theme/theme.h"

#include <QWidget>

// Laid over the whole window while a file is dragged over it. Shows only; the page
// owns the drop handling, so the overlay lets every mouse and drag event through.
class DropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DropOverlay(QWidget* parent = nullptr);
    void rebuild(const Theme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme _theme;
};
