#include "document_view/page_text_store.h"

#include "document_view/clipboard_text.h"
#include "document_view/copy_permission.h"
#include "platform/clipboard.h"
#include "platform/platform_registry.h"
#include "platform/ui_thread.h"
#include "platform/when_finished.h"

PageTextStore::PageTextStore(DocumentEngine& engine, QObject* parent) : QObject(parent), _engine(engine) {}

void PageTextStore::setDocument(PdfDocumentRef document)
{
    _document = std::move(document);
    ++_generation;
    _texts.clear();
    _requested.clear();
    _permissionWord.reset();
    _permissionsRequested = false;
    _pendingCopy.reset();
}

int PageTextStore::pageCount() const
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
    if (!_document || pageIndex < 0 || pageIndex >= pageCount() || _requested.contains(pageIndex))
        return;
    _requested.insert(pageIndex);
    const quint64 generation = _generation;
    whenFinished(
        _engine.readText(_document, pageIndex), this,
        [this, generation, pageIndex](const PdfPageText& text) {
            if (generation == _generation)
                onText(pageIndex, text);
        },
        [this, generation, pageIndex] {
            if (generation == _generation)  // taken as a page without text, so a copy does not wait for it
                onText(pageIndex, PdfPageText());
        });
}

void PageTextStore::onText(int pageIndex, const PdfPageText& text)
{
    _texts.insert(pageIndex, text);
    finishPendingCopy();
    emit textArrived(pageIndex);
}

void PageTextStore::requestPermissions()
{
    if (_permissionsRequested || !_document)
        return;
    _permissionsRequested = true;
    const quint64 generation = _generation;
    const auto known = [this, generation](std::optional<quint32> word) {
        if (generation == _generation)
            onPermissions(word);
    };
    // A word that could not be read restricts nothing.
    whenFinished(_engine.permissions(_document), this, known, [known] { known(std::nullopt); });
}

void PageTextStore::onPermissions(std::optional<quint32> word)
{
    _permissionWord = word;
    finishPendingCopy();
}

bool PageTextStore::isCopyAllowed() const
{
    return !_permissionWord || ::isCopyAllowed(*_permissionWord);
}

void PageTextStore::copy(const TextSelection& selection)
{
    Q_ASSERT(isOnUiThread());
    if (!_document)
        return;
    _pendingCopy = selection;
    requestPermissions();
    const auto [first, last] = selection.pageSpan(pageCount());
    for (int page = first; page <= last; ++page)
        request(page);
    finishPendingCopy();
}

void PageTextStore::finishPendingCopy()
{
    if (!_pendingCopy || !_permissionWord)
        return;
    if (!isCopyAllowed()) {
        _pendingCopy.reset();
        return;
    }
    const auto [first, last] = _pendingCopy->pageSpan(pageCount());
    for (int page = first; page <= last; ++page) {
        if (!text(page))
            return;  // still being read
    }
    const QString copied =
        clipboardText(selectedText(*_pendingCopy, pageCount(), [this](int page) { return text(page); }));
    _pendingCopy.reset();
    PlatformRegistry::clipboard().setText(copied);
}
