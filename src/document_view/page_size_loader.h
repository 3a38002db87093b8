#pragma once

#include "document_view/model/document_layout.h"
#include "engine/api/document_engine.h"

#include <QFuture>
#include <QList>
#include <QObject>

// The sizes of an open document's pages, as the view lays them out. Page 1's comes with the
// open; the others are read from the engine in batches of about `batchMs` of its time, the first
// `delayMs` after the open so that the images of the pages in view come first, each next batch as
// soon as the last has arrived. Until it is read, a page keeps the size it had in the version of
// the file shown before, or else takes page 1's.
class PageSizeLoader : public QObject {
    Q_OBJECT
public:
    struct Timing;
    explicit PageSizeLoader(DocumentEngine& engine);
    PageSizeLoader(DocumentEngine& engine, Timing timing);

    // Starts over with the document `opened` gave; batches of any earlier one are dropped.
    // `guesses` are the sizes of the file's version shown until now, if any.
    void load(const PdfOpenResult& opened, QList<PageSizeEntry> guesses = {});
    // Forgets the document; batches on their way are dropped.
    void clear();

    const QList<PageSizeEntry>& sizes() const { return _sizes; }
    // True once no more sizes will come: every one has been read, or the engine gave up.
    bool isSettled() const { return _nextUnknown >= _sizes.size(); }

signals:
    // A batch has arrived: sizes() has changed.
    void sizesRead();

private:
    void _readNextBatch(quint64 generation);
    void _takeBatch(int firstPageIndex, const QList<PdfPageInfo>& infos, quint64 generation);

    DocumentEngine& _engine;
    const int _delayMs;
    const int _batchMs;
    PdfDocumentRef _document;
    QFuture<QList<PdfPageInfo>> _reading;  // the batch under way: given up with its document
    QList<PageSizeEntry> _sizes;
    int _nextUnknown = 0;
    quint64 _generation = 0;
};

struct PageSizeLoader::Timing {
    int delayMs = 100;
    int batchMs = 250;
};
