/*
 * Keeps documents by id, and beside them which id is shared under a key. Adding a document under a
 * key already in use redirects the key, while the older document stays until its references are
 * released. Fault counts kept with the document decide when it, or one of its pages, is given up.
 */
#include "engine/client/document_table.h"

// The pointer survives the adding of other documents, but not the release or clear that removes
// this one.
DocumentTable::Document* DocumentTable::find(quint64 id)
{
    const auto found = _documents.find(id);
    return found == _documents.end() ? nullptr : &found->second;
}

std::optional<quint64> DocumentTable::idForKey(const QString& key) const
{
    const auto found = _idByKey.constFind(key);
    return found == _idByKey.constEnd() ? std::nullopt : std::optional<quint64>(*found);
}

// Only the key goes; the document stays reachable by its id for those who hold it.
void DocumentTable::stopSharing(const QString& key)
{
    _idByKey.remove(key);
}

DocumentTable::Document& DocumentTable::add(quint64 id, const QString& key, UniqueFd file, const FileVersion& version,
                                            int pageCount, PdfPageInfo firstPage)
{
    // A new entry starts with zero references. No method here raises the count, so whoever hands
    // out a reference must.
    Document& document = _documents[id];
    document.key = key;
    document.file = std::move(file);
    document.version = version;
    document.pageCount = pageCount;
    document.firstPage = firstPage;
    document.openInHelper = true;
    _idByKey.insert(key, id);
    return document;
}

bool DocumentTable::release(quint64 id, bool& wasOpenInHelper)
{
    const auto found = _documents.find(id);
    // An unknown id is ignored. With two references the first release leaves one and returns
    // false, without setting wasOpenInHelper.
    if (found == _documents.end() || --found->second.references > 0)
        return false;
    wasOpenInHelper = found->second.openInHelper;
    // The path may name a newer document by now.
    if (_idByKey.value(found->second.key) == id)
        _idByKey.remove(found->second.key);
    _documents.erase(found);
    return true;
}

void DocumentTable::clear()
{
    _documents.clear();
    _idByKey.clear();
}

void DocumentTable::markAllClosedInHelper()
{
    for (auto& [id, document] : _documents)
        document.openInHelper = false;
}

void DocumentTable::noteReopened(Document& document, bool same)
{
    document.openInHelper = same;
    document.lost = !same;
    if (same)
        document.reopenFaults = 0;
}

bool DocumentTable::noteReopenFault(Document& document)
{
    // The first fault leaves the document usable, the second in a row marks it lost.
    if (++document.reopenFaults >= kFaultsBeforeGivingUp)
        document.lost = true;
    return document.lost;
}

bool DocumentTable::noteRenderFault(Document& document, int pageIndex)
{
    // A page's count starts at 0 and no method here resets it, so two faults count even with good
    // renders between them.
    if (++document.renderFaults[pageIndex] >= kFaultsBeforeGivingUp)
        document.brokenPages.insert(pageIndex);
    return document.brokenPages.contains(pageIndex);
}

const DocumentTable::Document* DocumentTable::find(quint64 id) const
{
    const auto found = _documents.find(id);
    return found == _documents.end() ? nullptr : &found->second;
}
