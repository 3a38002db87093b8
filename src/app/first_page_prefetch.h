#pragma once

#include "engine/api/document_engine.h"

#include <QFuture>
#include <QSizeF>
#include <QString>
#include <optional>

// A file opened with the part of its page 1 that a view of `viewSize` on a display of
// `devicePixelRatio` shows first drawn right after it opened: the draw is asked for as the open
// is answered, on the engine's own thread, without waiting for the UI thread (busy building the
// window while the program starts).
class FirstPagePrefetch {
public:
    static FirstPagePrefetch start(DocumentEngine& engine, const QString& path, QSizeF viewSize,
                                   double devicePixelRatio);

    // The part of page 1 a view of `viewSize` on a display of `devicePixelRatio` shows first,
    // for the document `opened` describes; nullopt for none.
    static std::optional<PdfPagePart> partFor(const PdfOpenResult& opened, QSizeF viewSize, double devicePixelRatio);

    const QFuture<PdfOpenResult>& opening() const { return _opening; }
    // The part drawn, once the file has opened; nullopt before, or when none is.
    std::optional<PdfPagePart> part() const;
    // Its image: finished without a result when the file did not open or page 1 shows nothing.
    const QFuture<QImage>& image() const { return _image; }
    // Nobody wants the file or its draw any more: the engine stops them.
    void cancel();

private:
    QFuture<PdfOpenResult> _opening;
    QFuture<QImage> _image;
    PdfCancelFlag _cancel;
    QSizeF _viewSize;
    double _devicePixelRatio = 1;
};
