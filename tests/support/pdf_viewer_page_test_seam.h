#pragma once

#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QTimer>

// The page's own commands, which its toolbar, menus and gestures call, for tests that call them
// directly.
class PdfViewerPageTestSeam {
public:
    static void showAboutDialog(PdfViewerPage& page) { page._showAboutDialog(); }
    static QFuture<void> launchWebsite(PdfViewerPage& page) { return page._launchWebsite(); }
    static void exitApp(PdfViewerPage& page) { page._exitApp(); }
    static void showContextMenu(PdfViewerPage& page, QPoint windowPosition) { page._showContextMenu(windowPosition); }
    // Leaves the chrome to the first frame alone, however long the window takes to be painted.
    static void stopChromeFallback(PdfViewerPage& page)
    {
        if (page._chromeFallback)
            page._chromeFallback->stop();
    }
};
