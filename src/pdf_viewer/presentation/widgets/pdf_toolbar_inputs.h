#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the toolbar shows, fixed for one build. A document is open exactly when
// fileName holds a value. Dark or light comes with the theme the build is handed.
struct PdfToolbarInputs {
    std::optional<QString> fileName;
    bool isSidebarVisible = true;
    bool isHandToolActive = true;
    double zoomLevel = 1.0;
    qint64 currentPage = 1;
    qint64 pageCount = 0;
};

// What the toolbar runs; each is called with no argument except onPageSubmitted.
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
