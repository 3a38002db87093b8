#include "document_view/engine/pdf_file_structure.h"

#include "platform/memory_release.h"

#ifdef ORVALIS_HAVE_QPDF
// Only the parser's shared_ptr-based interface is used, not its older pointer holder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct PdfFileStructure::Parser {
    QPDF pdf;
    std::vector<std::pair<QPDFObjectHandle, int>> pending;  // tree nodes with the next kid to visit
    std::set<QPDFObjGen> visited;                           // guards against loops in broken trees
    bool complete = false;

    void start(std::vector<std::optional<PdfPageFrame>>& frames);
    void step(std::vector<std::optional<PdfPageFrame>>& frames);
};

namespace {

// Deeper trees than this are taken to be broken.
constexpr size_t deepestPageTree = 256;

// A box entry of a page as the engine reads it: normalized, or nullopt when absent or empty.
std::optional<QRectF> pageBox(QPDFPageObjectHelper& page, const char* key)
{
    QPDFObjectHandle entry = page.getAttribute(key, false);
    if (!entry.isRectangle())
        return std::nullopt;
    const QPDFObjectHandle::Rectangle r = entry.getArrayAsRectangle();
    const QRectF box = QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury)).normalized();
    if (box.width() <= 0 || box.height() <= 0)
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

std::optional<PdfPageFrame> frameOf(QPDFObjectHandle page)
{
    try {
        QPDFPageObjectHelper helper(page);
        // The visible box is the crop box clipped to the media box; a page without a
        // usable media box is US Letter.
        const QRectF media = pageBox(helper, "/MediaBox").value_or(QRectF(0, 0, 612, 792));
        const std::optional<QRectF> crop = pageBox(helper, "/CropBox");
        PdfPageFrame frame;
        frame.box = crop ? crop->intersected(media) : media;
        frame.rotation = pageRotation(helper);
        return frame;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The parser reads the snapshot, not the path, so that it reads the file that was opened
// even after another took its name. It reads a few bytes at a time here and there; whole
// blocks are read from the file and kept, one at a time, so that this is not a system call
// for every read.
class QPDF_DLL_CLASS SnapshotInputSource : public InputSource {
public:
    SnapshotInputSource(std::shared_ptr<const PdfFileSnapshot> snapshot, std::string name)
        : _snapshot(std::move(snapshot)), _name(std::move(name)), _block(kBlockSize)
    {
    }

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
            target = _snapshot->size() + offset;
        if (target < 0)
            throw std::runtime_error(_name + ": seek before the start of the file");
        _position = target;
    }

    void rewind() override { _position = 0; }

    size_t read(char* buffer, size_t length) override
    {
        last_offset = _position;
        size_t done = 0;
        while (done < length && _position < _snapshot->size()) {
            if (_position < _blockStart || _position >= _blockStart + _blockLength)
                loadBlockAt(_position);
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

    void loadBlockAt(qpdf_offset_t offset)
    {
        _blockStart = offset / kBlockSize * kBlockSize;
        _blockLength = std::max<qint64>(0, _snapshot->readAt(_blockStart, _block.data(), kBlockSize));
    }

    std::shared_ptr<const PdfFileSnapshot> _snapshot;
    std::string _name;
    std::vector<char> _block;
    qpdf_offset_t _blockStart = 0;
    qpdf_offset_t _blockLength = 0;
    qpdf_offset_t _position = 0;
};

}  // namespace

void PdfFileStructure::Parser::start(std::vector<std::optional<PdfPageFrame>>& frames)
{
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!root.isDictionary())
        complete = true;
    else if (root.getKey("/Kids").isArray())
        pending.emplace_back(root, 0);
    else
        frames.push_back(frameOf(root));
    visited.insert(root.getObjGen());
}

void PdfFileStructure::Parser::step(std::vector<std::optional<PdfPageFrame>>& frames)
{
    if (pending.empty()) {
        complete = true;
        return;
    }
    auto& [node, nextKid] = pending.back();
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (nextKid >= kids.getArrayNItems()) {
        pending.pop_back();
        return;
    }
    QPDFObjectHandle kid = kids.getArrayItem(nextKid++);
    if (!kid.isDictionary())
        return;
    if (kid.isIndirect() && !visited.insert(kid.getObjGen()).second)
        return;
    const bool isPage = kid.getKey("/Type").isNameAndEquals("/Page");
    if (!isPage && kid.getKey("/Kids").isArray()) {
        if (pending.size() < deepestPageTree)
            pending.emplace_back(kid, 0);
        return;
    }
    frames.push_back(frameOf(kid));
}

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(std::shared_ptr<const PdfFileSnapshot> snapshot,
                                                         const QString& description)
{
    if (!snapshot)
        return nullptr;
    std::unique_ptr<PdfFileStructure> structure(new PdfFileStructure);
    structure->_snapshot = std::move(snapshot);
    structure->_parser = std::make_unique<Parser>();
    try {
        auto input = std::make_shared<SnapshotInputSource>(structure->_snapshot, description.toUtf8().toStdString());
        Parser& parser = *structure->_parser;
        parser.pdf.setSuppressWarnings(true);
        parser.pdf.processInputSource(input);
        int revision = 0;
        int permissionWord = 0;
        if (parser.pdf.isEncrypted(revision, permissionWord))
            structure->_permissions = static_cast<quint32>(permissionWord);
        parser.start(structure->_frames);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!structure->_snapshot->isUnchanged())
        return nullptr;
    return structure;
}

void PdfFileStructure::walkTo(int page)
{
    const size_t known = _frames.size();
    try {
        // One page further than asked: a walk that reaches the last page also finds that the
        // tree ends there, and the parser can go.
        while (!_parser->complete && _frames.size() <= static_cast<size_t>(page) + 1)
            _parser->step(_frames);
    } catch (const std::exception&) {
        _parser->complete = true;
    }
    // Pages found after the file changed may belong to another file.
    if (!_snapshot->isUnchanged()) {
        _frames.resize(known);
        _parser->complete = true;
    }
    if (_parser->complete)
        letGoOfParser();
}

void PdfFileStructure::letGoOfParser()
{
    if (!_parser)
        return;
    _parser.reset();
    releaseFreedMemory();
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int page)
{
    if (page < 0)
        return std::nullopt;
    if (_parser && _frames.size() <= static_cast<size_t>(page) + 1)
        walkTo(page);
    if (static_cast<size_t>(page) >= _frames.size())
        return std::nullopt;
    return _frames[static_cast<size_t>(page)];
}

#else

struct PdfFileStructure::Parser {};

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(std::shared_ptr<const PdfFileSnapshot>, const QString&)
{
    return nullptr;
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int) { return std::nullopt; }
void PdfFileStructure::letGoOfParser() {}

#endif
