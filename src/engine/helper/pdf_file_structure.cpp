/*
 * Walks a PDF's page tree step by step through a loaded parser and keeps each page's frame by
 * index. read() opens the parser over the snapshot and copies the permissions at once, since the
 * parser may be gone later. pageFrame() answers from _frames and calls _walkTo() only when the
 * walk has not gone far enough. A null _parser means that no more pages will be found, whether the
 * tree ended, the file changed or the caller let go.
 */
#include "engine/helper/pdf_file_structure.h"

#include "engine/helper/pdf_structure_parser.h"
#include "engine/helper/pdf_structure_parser_module.h"
#include "platform/memory_release.h"

namespace {
class SnapshotBytes : public PdfByteSource {
public:
    explicit SnapshotBytes(std::shared_ptr<const PdfFileSnapshot> snapshot) : _snapshot(std::move(snapshot)) {}
    int64_t size() const override { return _snapshot->size(); }
    int64_t readAt(int64_t offset, char* data, int64_t length) const override
    {
        return _snapshot->readAt(offset, data, length);
    }

private:
    std::shared_ptr<const PdfFileSnapshot> _snapshot;
};

PdfPageFrame frameOf(const PdfParsedPage& page)
{
    PdfPageFrame frame;
    // PDF's y axis points up, so the bottom edge is passed as QRectF's top: with bottom below top,
    // the smaller y comes first and the height is positive.
    frame.box = QRectF(QPointF(page.left, page.bottom), QPointF(page.right, page.top));
    frame.rotation = page.rotation;
    return frame;
}
}  // namespace

// The byte source is declared first so that it outlives the parser reading it.
struct PdfFileStructure::Parser {
    Parser(std::shared_ptr<const PdfFileSnapshot> snapshot, PdfStructureParserFactory open, const QString& description)
        : bytes(std::move(snapshot)),
          parser(open(&bytes, description.toUtf8().constData()))
    {}
    SnapshotBytes bytes;
    std::unique_ptr<PdfStructureParser> parser;
};

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(std::shared_ptr<const PdfFileSnapshot> snapshot,
                                                         const QString& description)
{
    const PdfStructureParserFactory openParser = structureParserFactory();
    if (!snapshot || !openParser)
        return nullptr;
    std::unique_ptr<PdfFileStructure> structure(new PdfFileStructure);
    structure->_snapshot = snapshot;
    structure->_parser = std::make_unique<Parser>(std::move(snapshot), openParser, description);
    if (!structure->_parser->parser || !structure->_snapshot->isUnchanged())
        return nullptr;
    structure->_permissions = structure->_parser->parser->permissions();
    return structure;
}

void PdfFileStructure::_walkTo(int pageIndex)
{
    const size_t known = _frames.size();
    bool ended = false;
    // One page further than asked: a walk that reaches the last page also finds that the tree
    // ends there, and the parser can go.
    while (!ended && _frames.size() <= static_cast<size_t>(pageIndex) + 1) {
        std::optional<PdfParsedPage> found;
        switch (_parser->parser->step(found)) {
        case PdfStructureParser::Step::Page:
            // A page that comes without a frame still takes its place, so that later pages keep
            // their index.
            _frames.push_back(found ? std::optional(frameOf(*found)) : std::nullopt);
            break;
        case PdfStructureParser::Step::Node:
            break;
        case PdfStructureParser::Step::End:
            ended = true;
            break;
        }
    }
    // Pages found after the file changed may belong to another file.
    if (!_snapshot->isUnchanged()) {
        // Only this walk's finds are dropped; frames from earlier walks passed the same check when
        // they were added.
        _frames.resize(known);
        ended = true;
    }
    if (ended)
        letGoOfParser();
}

void PdfFileStructure::letGoOfParser()
{
    if (!_parser)
        return;
    _parser.reset();
    releaseFreedMemory();
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int pageIndex)
{
    if (pageIndex < 0)
        return std::nullopt;
    // In a three-page file, asking for page 1 stops the walk at three frames with the parser still
    // held; asking for page 2 runs it to the end.
    if (_parser && _frames.size() <= static_cast<size_t>(pageIndex) + 1)
        _walkTo(pageIndex);
    if (static_cast<size_t>(pageIndex) >= _frames.size())
        return std::nullopt;
    return _frames[static_cast<size_t>(pageIndex)];
}
