#pragma once

#include "engine/api/document_engine.h"
#include "platform/file_version.h"
#include "platform/unique_fd.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <unordered_map>

// The documents the program has open in the engine: their ids, the paths they are shared by,
// the files as they were opened, the references handed out, and what went wrong with them in
// helpers (a page whose render ended two helpers, a document that no longer opens as it did).
class DocumentTable {
public:
    // Helpers ending while serving one page or reopening one document, before it is given up.
    static constexpr int kFaultsBeforeGivingUp = 2;

    struct Document {
        QString key;
        UniqueFd file;
        FileVersion version;  // the file as it was opened; another one at its path is not shared
        int pageCount = 0;
        PdfPageInfo firstPage;
        int references = 0;  // references made for it and not yet released
        std::weak_ptr<PdfDocumentHandle> reference;
        bool openInHelper = false;
        bool lost = false;  // could not be opened again in a new helper
        int reopenFaults = 0;
        QHash<int, int> renderFaults;
        QSet<int> brokenPages;
    };

    Document* find(quint64 id);
    const Document* find(quint64 id) const;
    // The document open for `key` and shared by it, if any.
    std::optional<quint64> idForKey(const QString& key) const;
    // A file at `key` is no longer the one its document was opened from: new opens read it anew.
    void stopSharing(const QString& key);

    Document& add(quint64 id, const QString& key, UniqueFd file, const FileVersion& version, int pageCount,
                  PdfPageInfo firstPage);
    // Takes one reference's release; true when it was the last and the document is gone (its
    // `wasOpenInHelper` says whether the helper must be told).
    bool release(quint64 id, bool& wasOpenInHelper);
    int count() const { return int(_documents.size()); }
    void clear();

    // A new helper has none of them open.
    void markAllClosedInHelper();
    // A reopen in a new helper answered: the same document (the fault count of this episode
    // starts again), or another one, when the document counts as lost.
    void noteReopened(Document& document, bool same);
    // A helper ended while reopening the document; true when it is given up (lost) now.
    bool noteReopenFault(Document& document);
    // A helper ended while drawing the page; true when the page is given up now.
    bool noteRenderFault(Document& document, int pageIndex);

private:
    std::unordered_map<quint64, Document> _documents;
    QHash<QString, quint64> _idByKey;
};
