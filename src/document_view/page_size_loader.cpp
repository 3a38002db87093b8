#include "document_view/page_size_loader.h"

#include "platform/when_finished.h"

#include <QLoggingCategory>
#include <QTimer>
#include <utility>

Q_LOGGING_CATEGORY(lcPageSizes, "orvalis.documentview.pagesizes", QtWarningMsg)

PageSizeLoader::PageSizeLoader(DocumentEngine& engine) : PageSizeLoader(engine, Timing())
{}

PageSizeLoader::PageSizeLoader(DocumentEngine& engine, Timing timing)
    : _engine(engine),
      _delayMs(timing.delayMs),
      _batchMs(timing.batchMs)
{}

void PageSizeLoader::load(const PdfOpenResult& opened, QList<PageSizeEntry> guesses)
{
    _reading.cancel();  // the engine stops what nobody can use
    const quint64 generation = ++_generation;
    _document = opened.document;
    const PageSizeEntry first{opened.firstPage.size, opened.firstPage.known};
    _sizes = QList<PageSizeEntry>(opened.pageCount, PageSizeEntry{first.size, false});
    for (qsizetype i = 1; i < qMin(guesses.size(), _sizes.size()); ++i)
        _sizes[i].size = guesses[i].size;
    if (!_sizes.isEmpty())
        _sizes[0] = first;
    _nextUnknown = _sizes.isEmpty() ? 0 : 1;
    if (isSettled())
        return;
    QTimer::singleShot(_delayMs, this, [this, generation] { _readNextBatch(generation); });
}

void PageSizeLoader::clear()
{
    _reading.cancel();
    ++_generation;
    _document.reset();
    _sizes.clear();
    _nextUnknown = 0;
}

void PageSizeLoader::_readNextBatch(quint64 generation)
{
    if (generation != _generation || !_document || isSettled())
        return;
    const int firstPageIndex = _nextUnknown;
    _reading = _engine.readPageInfos(_document, firstPageIndex, _batchMs);
    whenFinished(
        _reading, this,
        [this, firstPageIndex, generation](const QList<PdfPageInfo>& infos) {
            _takeBatch(firstPageIndex, infos, generation);
        },
        [this, firstPageIndex, generation] { _takeBatch(firstPageIndex, {}, generation); });
}

void PageSizeLoader::_takeBatch(int firstPageIndex, const QList<PdfPageInfo>& infos, quint64 generation)
{
    if (generation != _generation)
        return;
    if (infos.isEmpty()) {  // nothing more will come: the rest keep the sizes they have
        _nextUnknown = static_cast<int>(_sizes.size());
        return;
    }
    // A page the engine could not measure (its file changed on disk since it was opened, or the
    // page is broken) keeps what it shows: a size of nothing would fold the column up under the
    // reader.
    for (qsizetype i = 0; i < infos.size() && firstPageIndex + i < _sizes.size(); ++i) {
        if (infos[i].known)
            _sizes[firstPageIndex + i] = PageSizeEntry{infos[i].size, true};
    }
    _nextUnknown = static_cast<int>(qMin(_sizes.size(), firstPageIndex + infos.size()));
    qCInfo(lcPageSizes) << "page sizes known up to" << _nextUnknown << "of" << _sizes.size();
    emit sizesRead();
    _readNextBatch(generation);
}
