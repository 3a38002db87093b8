#pragma once

#include "document_view/file_watch.h"
#include "document_view/page_size_loader.h"
#include "engine/api/document_engine.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The file a document view shows, as the engine opened it: the open under way, the document it
// gave or why it failed, its page sizes, and the watch on the file. Once the file has been
// rewritten or replaced on disk and has settled, it is opened again: a version that opens takes
// the place of the document shown (reopened); one that does not leaves the document as it is,
// unless the file stays that version for FileChangeRule::kUnopenableGraceMs after its last
// change (failed). A version that opens while the failure shows opens as the file did at first,
// with the page sizes of the last version that opened until its own are read. A deleted file
// leaves the document as it is.
//
// Every open, reopen and close starts a new attempt; an answer of an earlier attempt is dropped
// (its request is given up, so the engine stops it).
//
// Runs on the UI thread.
class OpenedDocument : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Open, Failed };

    OpenedDocument(DocumentEngine& engine, FileWatch::Clock clock,
                   PageSizeLoader::Timing sizeTiming = PageSizeLoader::Timing(), QObject* parent = nullptr);
    ~OpenedDocument() override;

    // Lets go of what was opened and opens `path`, watching the file from now on.
    void open(const QString& path);
    // Lets go of what was opened and stops watching; path() stays.
    void close();

    State state() const { return _state; }
    QString path() const { return _path; }
    // The document while Open (null otherwise).
    const PdfDocumentRef& document() const { return _document; }
    int pageCount() const { return _document ? _document->pageCount() : 0; }
    // Why the file did not open, while Failed.
    const std::optional<PdfOpenFailure>& failure() const { return _failure; }
    const QList<PageSizeEntry>& pageSizes() const { return _pageSizes.sizes(); }
    // True once no more page sizes will come for the document.
    bool arePageSizesSettled() const { return _pageSizes.isSettled(); }
    FileWatch& fileWatch() { return _fileWatch; }

    // A page image of the document has arrived. Reading the permission word parses the file's
    // structure, which would hold up the images of the pages in view: it is due once the first
    // image of each document is there (permissionsDue).
    void notePageImageArrived();

signals:
    // State is Open: `left` is the state before (Loading, or Failed when a version of the file
    // opened after a failure).
    void opened(OpenedDocument::State left);
    // State is Failed: `left` is Loading (the open failed), Failed (a later version did not open
    // either) or Open (the file stayed a version that does not open).
    void failed(OpenedDocument::State left);
    // The open asked for by open() has ended, opened or failed.
    void openFinished();
    // The file changed while it was being opened: its open starts over (state stays Loading).
    void openStartedOver();
    // A new version of the file took the place of the document shown; the page sizes are those
    // of the version before until its own are read.
    void reopened(int oldPageCount);
    // A batch of page sizes arrived: pageSizes() has changed.
    void pageSizesRead();
    // The document's permission word may be read now; once per document opened.
    void permissionsDue();

private:
    void _forget();
    void _startAttempt();
    void _whenAnswered(void (OpenedDocument::*take)(const PdfOpenResult&));
    void _takeOpenOutcome(const PdfOpenResult& result);
    void _takeFirstOutcome(const PdfOpenResult& result, State left);
    void _onFileChangeSettled();
    void _takeReopenOutcome(const PdfOpenResult& result);
    void _takeNewVersion(const PdfOpenResult& result);
    void _failAfterChange();
    void _becomeFailed(const PdfOpenFailure& failure, State left);

    DocumentEngine& _engine;
    State _state = State::Empty;
    QString _path;
    quint64 _attempt = 0;                            // answers of other attempts are stale
    std::optional<QFuture<PdfOpenResult>> _pending;  // the attempt's open, while under way
    PdfDocumentRef _document;
    std::optional<PdfOpenFailure> _failure;
    // Why the file as it is now did not open, while the version before stays open.
    std::optional<PdfOpenFailure> _unopenedFailure;
    // The page sizes of the last version that opened, kept while the failure shows after a change.
    QList<PageSizeEntry> _sizesBeforeFailure;
    bool _permissionsAsked = false;  // permissionsDue() said for the document
    PageSizeLoader _pageSizes;
    FileWatch _fileWatch;
};
