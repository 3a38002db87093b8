#pragma once

#include "engine/api/document_engine.h"

#include <QFuture>
#include <QObject>
#include <QSizeF>
#include <QString>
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

    // Starts opening `path` at once, before anything else of the program is built, and draws
    // page 1 for a view of `viewSize` on a display of `devicePixelRatio`: the screen cannot be
    // asked yet, so the ratio is a guess. The early open made later asks for the part the real
    // screen needs, which is this draw when the guess was right.
    static QFuture<PdfOpenResult> openBeforeToolkit(DocumentEngine& engine, const QString& path, QSizeF viewSize,
                                                    double devicePixelRatio);

    bool isHolding() const { return _opening.isValid(); }

    // Once the open has finished: the part of page 1 the view shows first on this screen and its
    // image to come (the draw planned at the open is joined or taken when it is that part);
    // nothing when the file did not open or shows no part of page 1.
    struct FirstPageDraw {
        PdfPagePart part;
        QFuture<QImage> image;
    };
    std::optional<FirstPageDraw> firstPageDraw();

private:
    static PdfFirstPagePlanner plannerFor(QSizeF viewSize, double devicePixelRatio);
    void onStateChanged();

    DocumentEngine& _engine;
    PdfViewerStateController& _controller;
    QString _path;
    QSizeF _viewSize;
    double _devicePixelRatio;
    QFuture<PdfOpenResult> _opening;
    QFuture<PdfOpenResult> _openedBefore;
};
