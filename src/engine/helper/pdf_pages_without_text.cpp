/*
 * Remembers which pages have no text, so that they need not be read again. When the file's version
 * is known, the pages go into a registry shared by the whole process and guarded by a mutex, where
 * another document of the same version finds them. Without a version they stay in the object's own
 * set and are lost with it.
 */
#include "engine/helper/pdf_pages_without_text.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <mutex>

// Found by the hash table through the key's namespace.
static size_t qHash(const PdfFileVersion& version, size_t seed = 0)
{
    return qHashMulti(seed, version.device, version.inode, version.stamp.size, version.stamp.modifiedNs,
                      version.statusChangedNs);
}

namespace {

// Every file version's pages without text, shared by all documents of the process.
class Registry {
public:
    bool contains(const PdfFileVersion& version, int pageIndex)
    {
        std::lock_guard lock(_mutex);
        const auto found = _pages.constFind(version);
        return found != _pages.constEnd() && found->contains(pageIndex);
    }

    void insert(const PdfFileVersion& version, int pageIndex)
    {
        std::lock_guard lock(_mutex);
        auto found = _pages.find(version);
        if (found == _pages.end()) {
            // Makes room before adding, so the number of versions stays within the limit. Age
            // counts from a version's first insert; lookups and further pages do not renew it.
            if (_order.size() >= size_t(PdfPagesWithoutText::kRememberedFiles)) {
                _pages.remove(_order.front());
                _order.pop_front();
            }
            // The queue and the table change together, so each version stands once in both and the
            // front of the queue is always a key to remove.
            _order.push_back(version);
            found = _pages.insert(version, {});
        }
        found->insert(pageIndex);
    }

private:
    std::mutex _mutex;
    QHash<PdfFileVersion, QSet<int>> _pages;
    std::deque<PdfFileVersion> _order;  // oldest first
};

Registry& registry()
{
    // Created on first use; the language makes that initialization happen once even if several
    // threads arrive together.
    static Registry shared;
    return shared;
}

}  // namespace

PdfPagesWithoutText::PdfPagesWithoutText(std::optional<PdfFileVersion> version) : _version(version)
{}

bool PdfPagesWithoutText::contains(int pageIndex) const
{
    return _version ? registry().contains(*_version, pageIndex) : _ownPages.contains(pageIndex);
}

void PdfPagesWithoutText::insert(int pageIndex)
{
    if (_version)
        registry().insert(*_version, pageIndex);
    else
        _ownPages.insert(pageIndex);
}
