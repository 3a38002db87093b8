#pragma once

#include "theme/theme.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

struct PdfToolbarInputs {
    std::optional<QString> fileName;
    bool isSidebarVisible = true;
    bool isHandToolActive = true;
    double zoomLevel = 1.0;
    qint64 currentPage = 1;
    qint64 pageCount = 0;
    bool isDark = false;
};

struct PdfToolbarCallbacks {
    std::function<void()> onToggleSidebar;
    std::function<void()> onOpen;
    std::function<void()> onResetZoom;
    std::function<void()> onToggleHandTool;
    std::function<void()> onZoomOut;
    std::function<void()> onZoomIn;
    std::function<void(qint64)> onPageSubmitted;
    std::function<void()> onClose;
    std::function<void()> onAbout;
    std::function<void()> onWebsite;
    std::function<void()> onExit;
};

// The bar across the top of the window. Keeps nothing of its own: every rebuild hands
// it the current values and the callbacks to run.
class PdfToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit PdfToolbar(QWidget* parent = nullptr);
    void rebuild(const PdfToolbarInputs& inputs, const PdfToolbarCallbacks& callbacks, const Theme& theme);

private:
    QLabel* _summary;
    PdfToolbarCallbacks _callbacks;
};
