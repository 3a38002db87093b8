#pragma once

#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QObject>
#include <QSize>
#include <memory>

class Appearance;
class DocumentEngine;
class PdfViewerStateController;
class QWidget;
class ThemeController;

// The application shell: the window's title, the light and dark themes following the
// system appearance, and the one screen. The controller is handed in and outlives it.
class OrvalisViewerApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Orvalis Viewer";
    static constexpr QSize kWindowSize{1200, 800};

    // The size of the document view in the window as first shown, with or without the sidebar.
    static QSize firstDocumentViewSize(bool sidebarVisible);

    // With no appearance given, the system's is followed.
    // The document views ask `engine` for their documents; the screen reaches the outside
    // through `platform`, whose facilities outlive the application.
    OrvalisViewerApp(PdfViewerStateController& controller, DocumentEngine& engine, const PlatformServices& platform,
                     Appearance* appearance = nullptr);
    ~OrvalisViewerApp() override;

    PdfViewerStateController& controller() const { return _controller; }
    ThemeController& theme() const { return *_theme; }
    QWidget* window() const;
    PdfViewerPage* page() const { return _page; }

    void show();

private:
    PdfViewerStateController& _controller;
    std::unique_ptr<Appearance> _ownedAppearance;
    std::unique_ptr<ThemeController> _theme;
    std::unique_ptr<QWidget> _window;
    PdfViewerPage* _page = nullptr;
};
