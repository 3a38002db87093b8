#pragma once

// What the helper and the second PDF parser exchange. The parser is a module of its own,
// loaded the first time a file's structure is read (pdf_structure_parser_module.h), so that
// the program starts without loading it and the libraries it needs; this header is all
// they share. Plain C++ only: it is compiled on both sides, with different settings.

#include <cstdint>
#include <optional>

// The file's bytes, as the helper opened it.
class PdfByteSource {
public:
    virtual ~PdfByteSource() = default;
    virtual int64_t size() const = 0;
    // Copies up to `length` bytes from `offset` into `data`; the count copied.
    virtual int64_t readAt(int64_t offset, char* data, int64_t length) const = 0;
};

// A page's visible box in user space (points, y up) and its rotation.
struct PdfParsedPage {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    int rotation = 0;  // 0, 90, 180 or 270
};

// One file, parsed as far as its cross-reference table and trailer; its page tree is walked
// one step at a time. Nothing it does throws.
class PdfStructureParser {
public:
    enum class Step {
        Page,  // a page was found: `page` holds its frame, or nothing where it is unreadable
        Node,  // an inner node or an entry that is not a page: nothing found yet
        End,   // the tree has ended, or cannot be read further
    };

    virtual ~PdfStructureParser() = default;
    // The /P word of an encrypted file; nullopt for a file without encryption.
    virtual std::optional<uint32_t> permissions() const = 0;
    virtual Step step(std::optional<PdfParsedPage>& page) = 0;
};

// The module's one entry point: a parser for `source`, or null where the file cannot be
// parsed. `source` outlives the parser. `name` is used in the parser's messages.
extern "C" {
typedef PdfStructureParser* (*PdfStructureParserFactory)(const PdfByteSource* source, const char* name);
}
#define ORVALIS_STRUCTURE_PARSER_ENTRY "orvalis_open_structure_parser"
