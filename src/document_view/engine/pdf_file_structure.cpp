#include "document_view/engine/pdf_file_structure.h"

#ifdef ORVALIS_HAVE_QPDF
// Only the parser's shared_ptr-based interface is used, not its older pointer holder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <set>
#include <utility>
#include <vector>

// Pages are found by walking the page tree only as far as the highest page asked for,
// so that opening a file of thousands of pages reads just the way to its first page.
struct PdfFileStructure::Parsed {
    QByteArray contents;  // what the parser reads from; declared first, as it must outlive it
    QPDF pdf;
    std::vector<QPDFObjectHandle> pages;                    // found so far, in order
    std::vector<std::pair<QPDFObjectHandle, int>> pending;  // tree nodes with the next kid to visit
    std::set<QPDFObjGen> visited;                           // guards against loops in broken trees
    bool complete = false;

    void start();
    bool reach(int page);
    void step();
};

// Deeper trees than this are taken to be broken.
constexpr size_t deepestPageTree = 256;

void PdfFileStructure::Parsed::start()
{
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!root.isDictionary())
        complete = true;
    else if (root.getKey("/Kids").isArray())
        pending.emplace_back(root, 0);
    else
        pages.push_back(root);
    visited.insert(root.getObjGen());
}

void PdfFileStructure::Parsed::step()
{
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
    pages.push_back(kid);
}

bool PdfFileStructure::Parsed::reach(int page)
{
    try {
        while (!complete && pages.size() <= static_cast<size_t>(page)) {
            if (pending.empty())
                complete = true;
            else
                step();
        }
    } catch (const std::exception&) {
        complete = true;
    }
    return pages.size() > static_cast<size_t>(page);
}

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(const QByteArray& contents, const QString& description)
{
    std::unique_ptr<PdfFileStructure> structure(new PdfFileStructure);
    structure->_parsed = std::make_unique<Parsed>();
    try {
        Parsed& parsed = *structure->_parsed;
        parsed.contents = contents;
        parsed.pdf.setSuppressWarnings(true);
        parsed.pdf.processMemoryFile(description.toUtf8().constData(), parsed.contents.constData(),
                                     static_cast<size_t>(parsed.contents.size()));
        parsed.start();
    } catch (const std::exception&) {
        return nullptr;
    }
    return structure;
}

// A box entry of a page as the engine reads it: normalized, or nullopt when absent or empty.
static std::optional<QRectF> pageBox(QPDFPageObjectHelper& page, const char* key)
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

static int pageRotation(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle entry = page.getAttribute("/Rotate", false);
    if (!entry.isNumber())
        return 0;
    int quarterTurns = static_cast<int>(entry.getNumericValue()) / 90 % 4;
    if (quarterTurns < 0)
        quarterTurns += 4;
    return quarterTurns * 90;
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int page) const
{
    if (page < 0 || !_parsed->reach(page))
        return std::nullopt;
    try {
        QPDFPageObjectHelper helper(_parsed->pages[static_cast<size_t>(page)]);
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

std::optional<quint32> PdfFileStructure::permissions() const
{
    try {
        int revision = 0;
        int permissionWord = 0;
        if (!_parsed->pdf.isEncrypted(revision, permissionWord))
            return std::nullopt;
        return static_cast<quint32>(permissionWord);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

#else

struct PdfFileStructure::Parsed {};

PdfFileStructure::PdfFileStructure() = default;
PdfFileStructure::~PdfFileStructure() = default;

std::unique_ptr<PdfFileStructure> PdfFileStructure::read(const QByteArray&, const QString&)
{
    return nullptr;
}

std::optional<PdfPageFrame> PdfFileStructure::pageFrame(int) const { return std::nullopt; }
std::optional<quint32> PdfFileStructure::permissions() const { return std::nullopt; }

#endif
