#include "document_view/opened_document.h"

#include "document_view/open_failure_text.h"
#include "platform/file_version.h"
#include "platform/when_finished.h"

#include <QLoggingCategory>
#include <utility>

// The view's category: what it says of its file is said here.
Q_LOGGING_CATEGORY(lcOpenedDocument, "orvalis.documentview", QtWarningMsg)

namespace {
PdfOpenResult outcomeOf(const QFuture<PdfOpenResult>& done)
{
    if (done.isCanceled() || done.resultCount() < 1)  // the engine gave no answer: an unknown failure
        return PdfOpenResult{nullptr, PdfOpenFailure(), 0, PdfPageInfo()};
    return done.result();
}
}  // namespace

OpenedDocument::OpenedDocument(DocumentEngine& engine, FileWatch::Clock clock, PageSizeLoader::Timing sizeTiming,
                               QObject* parent)
    : QObject(parent),
      _engine(engine),
      _pageSizes(engine, sizeTiming),
      _fileWatch(std::move(clock))
{
    connect(&_fileWatch, &FileWatch::changeSettled, this, &OpenedDocument::_onFileChangeSettled);
    connect(&_fileWatch, &FileWatch::stayedUnopenable, this, &OpenedDocument::_failAfterChange);
    connect(&_pageSizes, &PageSizeLoader::sizesRead, this, &OpenedDocument::pageSizesRead);
}

OpenedDocument::~OpenedDocument()
{
    _forget();
}

void OpenedDocument::open(const QString& path)
{
    _forget();
    _sizesBeforeFailure.clear();
    _path = path;
    _startAttempt();
}

void OpenedDocument::close()
{
    _forget();
    _sizesBeforeFailure.clear();
    _fileWatch.watch(QString());
}

// The open under way is given up: the engine stops an open nobody waits for, as the file may hold
// it for good.
void OpenedDocument::_forget()
{
    ++_attempt;
    if (_pending)
        _pending->cancel();
    _pending.reset();
    _state = State::Empty;
    _document.reset();
    _failure.reset();
    _unopenedFailure.reset();
    _permissionsAsked = false;
    _pageSizes.clear();
}

void OpenedDocument::_startAttempt()
{
    // The file as it is before the engine opens it: a change after this is seen, even one the
    // engine's open already reads.
    _fileWatch.watch(_path);
    _state = State::Loading;
    qCInfo(lcOpenedDocument) << "opening" << _path;
    _whenAnswered(&OpenedDocument::_takeOpenOutcome);
}

// Opens the file as it is now, as a new attempt: `take` gets the outcome unless another attempt
// has started by then.
void OpenedDocument::_whenAnswered(void (OpenedDocument::*take)(const PdfOpenResult&))
{
    if (_pending)
        _pending->cancel();
    const quint64 attempt = ++_attempt;
    _pending = _engine.open(_path);
    const auto takeIfCurrent = [this, attempt, take] {
        if (attempt == _attempt && _pending)
            (this->*take)(outcomeOf(*std::exchange(_pending, std::nullopt)));
    };
    whenFinished(
        *_pending, this, [takeIfCurrent](const PdfOpenResult&) { takeIfCurrent(); }, takeIfCurrent);
}

void OpenedDocument::_takeOpenOutcome(const PdfOpenResult& result)
{
    _takeFirstOutcome(result, State::Loading);
    emit openFinished();
}

// The outcome of an open with nothing shown of the file: it opened, or it failed.
void OpenedDocument::_takeFirstOutcome(const PdfOpenResult& result, State left)
{
    if (!result.document) {
        _becomeFailed(result.failure.value_or(PdfOpenFailure()), left);
        return;
    }
    qCInfo(lcOpenedDocument) << "opened" << _path << "with" << result.pageCount << "pages";
    _document = result.document;
    _permissionsAsked = false;
    _failure.reset();
    _state = State::Open;
    _pageSizes.load(result, std::exchange(_sizesBeforeFailure, {}));
    emit opened(left);
}

void OpenedDocument::_becomeFailed(const PdfOpenFailure& failure, State left)
{
    qCInfo(lcOpenedDocument) << "could not open" << _path << ":" << openFailureText(failure);
    _state = State::Failed;
    _failure = failure;
    emit failed(left);
}

// The document, or the failure, stays until the file as it is now has opened or failed; an open
// under way starts over.
void OpenedDocument::_onFileChangeSettled()
{
    if (_state == State::Empty)
        return;
    qCInfo(lcOpenedDocument) << "the file changed on disk:" << _path;
    if (_state == State::Loading) {
        _forget();
        emit openStartedOver();
        _startAttempt();
        return;
    }
    _whenAnswered(&OpenedDocument::_takeReopenOutcome);
}

// A version that does not open may be one that its writer has not finished (it paused for
// longer than the settle wait): the document of the last version that opened stays until a later
// version opens or this one has stayed for the grace (failAfterChange).
void OpenedDocument::_takeReopenOutcome(const PdfOpenResult& result)
{
    if (_state == State::Failed) {
        _takeFirstOutcome(result, State::Failed);
        return;
    }
    if (result.document) {
        _unopenedFailure.reset();
        _takeNewVersion(result);
        return;
    }
    if (!FileVersion::ofPath(_path))  // deleted meanwhile, the document stays as it was
        return;
    qCInfo(lcOpenedDocument) << "the file as it is now does not open, still showing the version before:" << _path;
    _unopenedFailure = result.failure.value_or(PdfOpenFailure());
    _fileWatch.noteUnopenable();
}

// Until they are read, the new version's pages keep the sizes of the version before.
void OpenedDocument::_takeNewVersion(const PdfOpenResult& result)
{
    qCInfo(lcOpenedDocument) << "showing" << _path << "as it is now, with" << result.pageCount << "pages";
    const int oldPageCount = pageCount();
    _document = result.document;
    _permissionsAsked = false;
    _pageSizes.load(result, _pageSizes.sizes());
    emit reopened(oldPageCount);
}

// The file has stayed a version that does not open: it fails as when it was opened first. The
// sizes of the version before stay for the next version that opens.
void OpenedDocument::_failAfterChange()
{
    if (_state != State::Open || !_unopenedFailure)
        return;
    const PdfOpenFailure failure = *_unopenedFailure;
    QList<PageSizeEntry> sizes = _pageSizes.sizes();
    _forget();
    _sizesBeforeFailure = std::move(sizes);
    _becomeFailed(failure, State::Open);
}

void OpenedDocument::notePageImageArrived()
{
    if (_state != State::Open || _permissionsAsked)
        return;
    _permissionsAsked = true;
    emit permissionsDue();
}
