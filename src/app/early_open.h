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
    EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path, QSizeF viewSize,
              double devicePixelRatio);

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
    // Set by the planner on the engine's thread before the open's result is delivered.
    std::shared_ptr<std::optional<PdfPagePart>> _plannedPart = std::make_shared<std::optional<PdfPagePart>>();
};
