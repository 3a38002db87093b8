#pragma once

#include "app/first_page_prefetch.h"
#include "engine/api/document_engine.h"

#include <QFuture>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <optional>

class PdfViewerStateController;

// Starts opening the file given on the command line at once, while the window, fonts, icons and
// theme are still being built on the UI thread, with the part of page 1 that a view of
// `viewSize` on a display of `devicePixelRatio` will show first drawn right after. The document
// view's own open of the same path then shares the document, and the launch hands it that image.
// The early open keeps the document until the view has reported it ready, or the user has moved
// on to another file.
class EarlyOpen : public QObject {
    Q_OBJECT
public:
    // With `openedBefore`, the open of the same file started before the toolkit was
    // (openBeforeToolkit), taken over instead of opening the file again.
    EarlyOpen(DocumentEngine& engine, PdfViewerStateController& controller, const QString& path, QSizeF viewSize,
              double devicePixelRatio, std::optional<FirstPagePrefetch> openedBefore = std::nullopt);

    // Starts opening `path` at once, before anything else of the program is built, with page 1
    // drawn for a view of `viewSize` on a display of `devicePixelRatio`: the screen cannot be
    // asked yet, so the ratio is a guess. The early open made later draws the part the real
    // screen needs again only when the guess was wrong. Nullopt for a file the program would
    // not open.
    static std::optional<FirstPagePrefetch> openBeforeToolkit(DocumentEngine& engine, const QString& path,
                                                              QSizeF viewSize, double devicePixelRatio);

    bool isHolding() const { return _prefetch.has_value(); }
    // While holding: the open, and whether it has been answered.
    const QFuture<PdfOpenResult>& opening() const { return _prefetch->opening(); }
    bool hasOpened() const { return _prefetch && _prefetch->opening().isFinished(); }

    // Once the open has finished: the part of page 1 the view shows first on this screen and its
    // image to come (the draw started with the open when it is that part); nothing when the file
    // did not open or shows no part of page 1.
    struct FirstPageDraw {
        PdfPagePart part;
        QFuture<QImage> image;
    };
    std::optional<FirstPageDraw> firstPageDraw();

private:
    void _onStateChanged();

    DocumentEngine& _engine;
    PdfViewerStateController& _controller;
    QString _path;
    QSizeF _viewSize;
    double _devicePixelRatio;
    std::optional<FirstPagePrefetch> _prefetch;
};
