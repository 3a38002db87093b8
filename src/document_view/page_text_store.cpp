#include "document_view/page_text_store.h"

#include "document_view/clipboard_text.h"
#include "document_view/copy_permission.h"
#include "platform/clipboard.h"
#include "platform/ui_thread.h"
#include "platform/when_finished.h"

PageTextStore::PageTextStore(DocumentEngine& engine, Clipboard& clipboard, QObject* parent)
    : QObject(parent),
      _engine(engine),
      _clipboard(clipboard)
{}

void PageTextStore::setDocument(PdfDocumentRef document)
{
    // Reads of the document let go are given up: the engine stops them.
    for (Reading& reading : _reading)
        reading.text.cancel();
    _document = std::move(document);
    ++_generation;
    _texts.clear();
    _requested.clear();
    _reading.clear();
    _plainTexts.clear();
    _plainTextsPending = false;
    _permissions.reset();
    _permissionsRequested = false;
    _pendingCopies = {};
}

int PageTextStore::_pageCount() const
{
    return _document ? _document->pageCount() : 0;
}

const PdfPageText* PageTextStore::text(int pageIndex) const
{
    const auto found = _texts.constFind(pageIndex);
    return found == _texts.constEnd() ? nullptr : &*found;
}

void PageTextStore::request(int pageIndex)
{
    Q_ASSERT(isOnUiThread());
    if (!_document || pageIndex < 0 || pageIndex >= _pageCount() || _requested.contains(pageIndex))
        return;
    _requested.insert(pageIndex);
    const quint64 generation = _generation;
    const quint64 serial = _nextReadSerial++;
    const QFuture<PdfPageText> reading = _engine.readText(_document, pageIndex);
    _reading.insert(pageIndex, Reading{serial, reading});
    // A read given up since is not this page's any more.
    const auto isCurrent = [this, generation, pageIndex, serial] {
        const auto found = _reading.constFind(pageIndex);
        return generation == _generation && found != _reading.constEnd() && found->serial == serial;
    };
    whenFinished(
        reading, this,
        [this, isCurrent, pageIndex](const PdfPageText& text) {
            if (!isCurrent())
                return;
            _reading.remove(pageIndex);
            _onText(pageIndex, text);
        },
        [this, isCurrent, pageIndex] {
            if (!isCurrent())
                return;
            _reading.remove(pageIndex);
            _onText(pageIndex, PdfPageText());  // taken as a page without text, so a copy does not wait for it
        });
}

void PageTextStore::giveUpReads(const std::function<bool(int pageIndex)>& leftBehind)
{
    for (auto reading = _reading.begin(); reading != _reading.end();) {
        if (!leftBehind(reading.key())) {
            ++reading;
            continue;
        }
        reading->text.cancel();
        _requested.remove(reading.key());
        reading = _reading.erase(reading);
    }
}

void PageTextStore::_onText(int pageIndex, const PdfPageText& text)
{
    _texts.insert(pageIndex, text);
    _finishPendingCopies();
    emit textArrived(pageIndex);
}

void PageTextStore::requestPermissions()
{
    if (_permissionsRequested || !_document)
        return;
    _permissionsRequested = true;
    const quint64 generation = _generation;
    const auto known = [this, generation](const PdfPermissions& permissions) {
        if (generation == _generation)
            _onPermissions(permissions);
    };
    whenFinished(_engine.permissions(_document), this, known, [known] { known(PdfPermissions::unknown()); });
}

void PageTextStore::_onPermissions(const PdfPermissions& permissions)
{
    _permissions = permissions;
    _finishPendingCopies();
}

bool PageTextStore::isCopyAllowed() const
{
    return !_permissions || ::isCopyAllowed(*_permissions);
}

void PageTextStore::copy(const TextSelection& selection)
{
    _copyTo(CopyTarget::Clipboard, selection);
}

void PageTextStore::offerAsSelection(const TextSelection& selection)
{
    if (!selection.isEmpty() && _clipboard.hasSelection())
        _copyTo(CopyTarget::Selection, selection);
}

void PageTextStore::_copyTo(CopyTarget target, const TextSelection& selection)
{
    Q_ASSERT(isOnUiThread());
    if (!_document)
        return;
    _pendingCopies[size_t(target)] = selection;
    requestPermissions();
    _readTextsForCopy();
    _finishPendingCopy(target);
}

// The text a copy takes of a page: the one read with boxes, else the one read without.
const QString* PageTextStore::_copyText(int pageIndex) const
{
    if (const PdfPageText* withBoxes = text(pageIndex))
        return &withBoxes->text;
    const auto found = _plainTexts.constFind(pageIndex);
    return found == _plainTexts.constEnd() ? nullptr : &*found;
}

std::optional<int> PageTextStore::_firstPageMissing(const TextSelection& selection) const
{
    const auto [first, last] = selection.pageSpan(_pageCount());
    for (int pageIndex = first; pageIndex <= last; ++pageIndex) {
        if (!_copyText(pageIndex))
            return pageIndex;
    }
    return std::nullopt;
}

// One read at a time, from the first page a waiting copy lacks to the end of its span; an
// answer that ends early is followed by a read of the rest, and then of what the other lacks.
void PageTextStore::_readTextsForCopy()
{
    if (_plainTextsPending)
        return;
    std::optional<int> first;
    int last = 0;
    for (const std::optional<TextSelection>& pending : _pendingCopies) {
        if (pending && (first = _firstPageMissing(*pending))) {
            last = pending->pageSpan(_pageCount()).second;
            break;
        }
    }
    if (!first)
        return;
    _plainTextsPending = true;
    const quint64 generation = _generation;
    const auto arrived = [this, generation, from = *first](const QStringList& texts) {
        if (generation == _generation)
            _onPlainTexts(from, texts);
    };
    whenFinished(_engine.readPlainTexts(_document, *first, last), this, arrived, [arrived] { arrived({}); });
}

void PageTextStore::_onPlainTexts(int firstPageIndex, const QStringList& texts)
{
    _plainTextsPending = false;
    // A batch that could not be read counts its first page as one without text, so that the
    // copy neither waits for it nor asks for it again and again.
    if (texts.isEmpty())
        _plainTexts.insert(firstPageIndex, QString());
    for (qsizetype i = 0; i < texts.size(); ++i)
        _plainTexts.insert(firstPageIndex + int(i), texts[i]);
    _finishPendingCopies();
    _readTextsForCopy();
}

void PageTextStore::_finishPendingCopies()
{
    _finishPendingCopy(CopyTarget::Clipboard);
    _finishPendingCopy(CopyTarget::Selection);
}

void PageTextStore::_finishPendingCopy(CopyTarget target)
{
    std::optional<TextSelection>& pending = _pendingCopies[size_t(target)];
    if (!pending || !_permissions)
        return;
    if (!isCopyAllowed()) {
        pending.reset();
        return;
    }
    if (_firstPageMissing(*pending))
        return;  // still being read
    const QString copied =
        clipboardText(selectedText(*pending, _pageCount(), [this](int pageIndex) { return _copyText(pageIndex); }));
    pending.reset();
    if (target == CopyTarget::Clipboard)
        _clipboard.setText(copied);
    else
        _clipboard.setSelectionText(copied);
}
