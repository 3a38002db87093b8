#pragma once

#include "document_view/engine/document_engine.h"

#include <QFuture>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class PdfViewerStateController;

// Starts opening the file given on the command line on the engine's worker at once, while the
// window, fonts, icons and theme are still being built on the UI thread, and draws the part of
// page 1 that a view of `viewSize` on a display of `devicePixelRatio` will show first. The
// document view's own open of the same path then shares the document and finds that image
// ready. The early open keeps the document until the view has reported it ready, or the user
// has moved on to another file.
class EarlyOpen : public QObject {
    Q_OBJECT
public:
    // With `openedBefore`, the open of the same file asked for before the toolkit started
    // (openBeforeToolkit), held with the early open's own.
    EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path, QSizeF viewSize,
              double devicePixelRatio, QFuture<PdfOpenResult> openedBefore = {});

    // Starts opening `path` at once, before anything else of the program is built: the first
    // draw of page 1, which needs the screen, is asked for by the early open made later.
    static QFuture<PdfOpenResult> openBeforeToolkit(DocumentEngine& engine, const QString& path);

    bool isHolding() const { return _opening.isValid(); }

    // Once the open has finished: the part of page 1 drawn for the view and its image to come
    // (the draw under way is joined, or its image taken once done); nothing when no draw was
    // planned or the file did not open.
    struct FirstPageDraw {
        PdfPagePart part;
        QFuture<QImage> image;
    };
    std::optional<FirstPageDraw> firstPageDraw();

private:
    void onStateChanged();

    DocumentEngine& _engine;
    PdfViewerStateController& _controller;
    QString _path;
    QFuture<PdfOpenResult> _opening;
    QFuture<PdfOpenResult> _openedBefore;
    // Set by the planner on the engine's thread before the open's result is delivered.
    std::shared_ptr<std::optional<PdfPagePart>> _plannedPart = std::make_shared<std::optional<PdfPagePart>>();
};
