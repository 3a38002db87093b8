#pragma once

#include "theme/theme.h"

#include <QWidget>
#include <functional>

class QPushButton;

// Fills the body while no document is open.
class PdfEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit PdfEmptyState(QWidget* parent = nullptr);
    void rebuild(std::function<void()> onOpen, const Theme& theme);

private:
    QPushButton* _openButton;
    std::function<void()> _onOpen;
};
