#include "document_view/engine/pdf_file_structure.h"

#include "platform/memory_release.h"

#ifdef ORVALIS_HAVE_QPDF
// Only the parser's shared_ptr-based interface is used, not its older pointer holder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <exception>
#include <set>
#include <unistd.h>
#include <utility>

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

// The parser reads through a descriptor of its own for the opened file, not by its path,
// so that it reads the file that was opened even after another took its name.
std::shared_ptr<InputSource> inputFor(const PdfFileSnapshot& snapshot, const QString& description)
{
    const int descriptor = snapshot.duplicateDescriptor();
    if (descriptor < 0)
        return nullptr;
    FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_shared<FileInputSource>(description.toUtf8().constData(), file, true);
}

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
        std::shared_ptr<InputSource> input = inputFor(*structure->_snapshot, description);
        if (!input)
            return nullptr;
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

#endif
