#pragma once

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_page_frame.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

// What the PDF module does not tell about a file, read with a second PDF parser:
// each page's rotation and visible box, and the permission word of an encrypted file.
// The parser is a module loaded at the first read; where it was not built or does not load,
// nothing is known.
//
// The pages are found by walking the page tree only as far as the highest page asked for,
// and what is found is kept. Once every page has been found the parser is let go, with all
// it had read, and what it found is answered from memory. Anything read after the file
// changed is not taken: the structure describes the file as it was opened, or nothing.
class PdfFileStructure {
public:
    // Parses the snapshot's cross-reference table and trailer. Null when they cannot be
    // parsed or the file has changed.
    static std::unique_ptr<PdfFileStructure> read(std::shared_ptr<const PdfFileSnapshot> snapshot,
                                                  const QString& description);
    ~PdfFileStructure();

    // Where page `pageIndex` (0-based, in page tree order) lies; nullopt when not known.
    std::optional<PdfPageFrame> pageFrame(int pageIndex);

    // The /P word of an encrypted file; nullopt for a file without encryption.
    std::optional<quint32> permissions() const { return _permissions; }

    // Whether the parser is still held (the page tree is not walked to its end yet).
    bool holdsParser() const { return _parser != nullptr; }
    // Lets go of the parser now, keeping what it found: for when every page the PDF module knows
    // has been asked for, in a broken file whose page tree lists more pages.
    void letGoOfParser();

private:
    PdfFileStructure();
    void _walkTo(int pageIndex);

    struct Parser;
    std::unique_ptr<Parser> _parser;
    std::shared_ptr<const PdfFileSnapshot> _snapshot;
    std::vector<std::optional<PdfPageFrame>> _frames;  // found so far, in page order
    std::optional<quint32> _permissions;
};
