// The second PDF parser, built on the qpdf library as a module of its own: the program loads
// it, and qpdf with the libraries qpdf needs, only when it first reads a file's structure.
#include "engine/helper/pdf_structure_parser.h"

// Only the parser's shared_ptr-based interface is used, not its older pointer holder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Deeper trees than this are taken to be broken.
constexpr size_t deepestPageTree = 256;

struct Box {
    double left, bottom, right, top;
};

// A box entry of a page as the PDF module reads it: normalized, or nullopt when absent or empty.
std::optional<Box> pageBox(QPDFPageObjectHelper& page, const char* key)
{
    QPDFObjectHandle entry = page.getAttribute(key, false);
    if (!entry.isRectangle())
        return std::nullopt;
    const QPDFObjectHandle::Rectangle r = entry.getArrayAsRectangle();
    const Box box{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
    if (!(box.right > box.left) || !(box.top > box.bottom))
        return std::nullopt;
    return box;
}

int pageRotation(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle entry = page.getAttribute("/Rotate", false);
    if (!entry.isNumber())
        return 0;
    int quarterTurns = static_cast<int>(entry.getNumericValue()) / 90 % 4;
    if (quarterTurns < 0)
        quarterTurns += 4;
    return quarterTurns * 90;
}

std::optional<PdfParsedPage> frameOf(const QPDFObjectHandle& page)
{
    try {
        QPDFPageObjectHelper helper(page);
        // The visible box is the crop box clipped to the media box; a page without a
        // usable media box is US Letter.
        const Box media = pageBox(helper, "/MediaBox").value_or(Box{0, 0, 612, 792});
        Box visible = media;
        if (const std::optional<Box> crop = pageBox(helper, "/CropBox")) {
            visible = Box{std::max(crop->left, media.left), std::max(crop->bottom, media.bottom),
                          std::min(crop->right, media.right), std::min(crop->top, media.top)};
            // A crop box beside the media box leaves nothing visible.
            if (!(visible.right > visible.left) || !(visible.top > visible.bottom))
                visible = Box{0, 0, 0, 0};
        }
        return PdfParsedPage{visible.left, visible.bottom, visible.right, visible.top, pageRotation(helper)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The parser reads the helper's byte source, not the path, so that it reads the file that was
// opened even after another took its name. It reads a few bytes at a time here and there;
// whole blocks are read and kept, one at a time, so that this is not a system call for every
// read.
class QPDF_DLL_CLASS ByteSourceInput : public InputSource {
public:
    ByteSourceInput(const PdfByteSource& source, std::string name)
        : _source(source),
          _name(std::move(name)),
          _block(kBlockSize)
    {}

    qpdf_offset_t findAndSkipNextEOL() override
    {
        // The offset of the next end-of-line character, leaving the position after it and
        // after any that follow it; the end of the file when there is none.
        char ch = 0;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n')
                continue;
            const qpdf_offset_t eol = _position - 1;
            while (read(&ch, 1) == 1) {
                if (ch != '\r' && ch != '\n') {
                    unreadCh(ch);
                    break;
                }
            }
            return eol;
        }
        return _position;
    }

    std::string const& getName() const override { return _name; }
    qpdf_offset_t tell() override { return _position; }

    void seek(qpdf_offset_t offset, int whence) override
    {
        qpdf_offset_t target = offset;
        if (whence == SEEK_CUR)
            target = _position + offset;
        else if (whence == SEEK_END)
            target = _source.size() + offset;
        if (target < 0)
            throw std::runtime_error(_name + ": seek before the start of the file");
        _position = target;
    }

    void rewind() override { _position = 0; }

    size_t read(char* buffer, size_t length) override
    {
        last_offset = _position;
        size_t done = 0;
        while (done < length && _position < _source.size()) {
            if (_position < _blockStart || _position >= _blockStart + _blockLength)
                _loadBlockAt(_position);
            if (_blockLength == 0)
                break;
            const size_t from = static_cast<size_t>(_position - _blockStart);
            const size_t count = std::min(length - done, static_cast<size_t>(_blockLength) - from);
            std::memcpy(buffer + done, _block.data() + from, count);
            done += count;
            _position += static_cast<qpdf_offset_t>(count);
        }
        return done;
    }

    void unreadCh(char) override
    {
        if (_position > 0)
            --_position;
    }

private:
    static constexpr qpdf_offset_t kBlockSize = 64 * 1024;

    void _loadBlockAt(qpdf_offset_t offset)
    {
        _blockStart = offset / kBlockSize * kBlockSize;
        _blockLength = std::max<qpdf_offset_t>(0, _source.readAt(_blockStart, _block.data(), kBlockSize));
    }

    const PdfByteSource& _source;
    std::string _name;
    std::vector<char> _block;
    qpdf_offset_t _blockStart = 0;
    qpdf_offset_t _blockLength = 0;
    qpdf_offset_t _position = 0;
};

class QpdfStructureParser : public PdfStructureParser {
public:
    // Throws where the file cannot be parsed.
    QpdfStructureParser(const PdfByteSource& source, const char* name)
    {
        _pdf.setSuppressWarnings(true);
        _pdf.processInputSource(std::make_shared<ByteSourceInput>(source, name ? name : ""));
        int revision = 0;
        int permissionWord = 0;
        if (_pdf.isEncrypted(revision, permissionWord))
            _permissions = static_cast<uint32_t>(permissionWord);
        QPDFObjectHandle root = _pdf.getRoot().getKey("/Pages");
        if (root.isDictionary()) {
            if (root.getKey("/Kids").isArray())
                _pending.emplace_back(root, 0);
            else
                _lonePage = root;
            _visited.insert(root.getObjGen());
        }
    }

    std::optional<uint32_t> permissions() const override { return _permissions; }

    Step step(std::optional<PdfParsedPage>& page) override
    {
        try {
            return _walk(page);
        } catch (const std::exception&) {
            _pending.clear();
            return Step::End;
        }
    }

private:
    Step _walk(std::optional<PdfParsedPage>& page)
    {
        if (_lonePage) {
            page = _readOnce(*std::exchange(_lonePage, std::nullopt));
            return Step::Page;
        }
        if (_pending.empty())
            return Step::End;
        auto& [node, nextKid] = _pending.back();
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (nextKid >= kids.getArrayNItems()) {
            _pending.pop_back();
            return Step::Node;
        }
        QPDFObjectHandle kid = kids.getArrayItem(nextKid++);
        if (!kid.isDictionary())
            return Step::Node;
        if (kid.isIndirect() && !_visited.insert(kid.getObjGen()).second)
            return Step::Node;
        const bool isPage = kid.getKey("/Type").isNameAndEquals("/Page");
        if (!isPage && kid.getKey("/Kids").isArray()) {
            if (_pending.size() < deepestPageTree)
                _pending.emplace_back(kid, 0);
            return Step::Node;
        }
        page = _readOnce(kid);
        return Step::Page;
    }

    // The parser keeps every object it has read for as long as it is open, kilobytes for each
    // page. A page is read once and its frame kept by the helper, so the object is dropped once
    // read: a page tree of thousands of pages is walked in the memory of a few. A second mention
    // of the same page is then a null, skipped as the visited page it is.
    std::optional<PdfParsedPage> _readOnce(const QPDFObjectHandle& page)
    {
        std::optional<PdfParsedPage> frame = frameOf(page);
        if (page.isIndirect())
            _pdf.replaceObject(page.getObjGen(), QPDFObjectHandle::newNull());
        return frame;
    }

    QPDF _pdf;
    std::optional<uint32_t> _permissions;
    std::optional<QPDFObjectHandle> _lonePage;               // a /Pages root that is itself the page
    std::vector<std::pair<QPDFObjectHandle, int>> _pending;  // tree nodes with the next kid to visit
    std::set<QPDFObjGen> _visited;                           // guards against loops in broken trees
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PdfStructureParser*
orvalis_open_structure_parser(const PdfByteSource* source, const char* name)
{
    if (!source)
        return nullptr;
    try {
        return new QpdfStructureParser(*source, name);
    } catch (...) {
        return nullptr;
    }
}
