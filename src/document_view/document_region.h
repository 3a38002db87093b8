#pragma once

#include "engine/api/document_engine.h"
#include "theme/theme.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class Clipboard;
class PdfDocumentView;
class UrlOpener;

struct DocumentRegionInputs {
    QString filePath;
    quint64 openGeneration = 0;  // a new value reloads the file even when the path is the same
    bool isHandToolActive = true;
    bool isPanDragging = false;
    bool isDark = false;
};

struct DocumentRegionCallbacks {
    std::function<void()> onZoomIn;
    std::function<void()> onZoomOut;
    std::function<void()> onResetZoom;
    std::function<void(bool)> onPanDragging;
    // The secondary click, with the pointer's position in window coordinates.
    std::function<void(QPoint)> onContextMenu;
    // The ready report: page count and the zoom the document opened at.
    std::function<void(qint64, double)> onReady;
    std::function<void(qint64)> onPageChanged;
};

// The part of the body that shows the open document: a fill, the hand-mode cursor, and
// the region's own gestures (Cmd + scroll zooming, double click, secondary click, pan
// signals) around the document view, which handles the same events by its own rules.
class DocumentRegion : public QWidget {
    Q_OBJECT
public:
    // The view's copies go to `clipboard`, its failure display's link to `urlOpener`.
    DocumentRegion(DocumentEngine& engine, Clipboard& clipboard, UrlOpener& urlOpener, QWidget* parent = nullptr);
    ~DocumentRegion() override;

    void rebuild(const DocumentRegionInputs& inputs, const DocumentRegionCallbacks& callbacks, const Theme& theme);
    PdfDocumentView* view() const { return _view; }

    static Qt::CursorShape cursorFor(bool handToolActive, bool panDragging);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _handleWheel(const class QWheelEvent& event);
    void _handleMouse(QEvent* event);

    PdfDocumentView* _view;
    DocumentRegionInputs _inputs;
    DocumentRegionCallbacks _callbacks;
    bool _dark = false;
};
