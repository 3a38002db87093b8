#pragma once

#include "document_view/engine/pdf_page_frame.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class QPDF;

// What the PDF module does not tell about a file, read with a second PDF parser:
// each page's rotation and visible box, and the permission word of an encrypted file.
// Without that parser at build time nothing is known.
class PdfFileStructure {
public:
    // Parses a file's `contents`, which the structure keeps (a shared copy) for as long as it
    // reads from them. Null when they cannot be parsed.
    static std::unique_ptr<PdfFileStructure> read(const QByteArray& contents, const QString& description);
    ~PdfFileStructure();

    // Where page `page` (0-based, in page tree order) lies; nullopt when not known.
    std::optional<PdfPageFrame> pageFrame(int page) const;

    // The /P word of an encrypted file; nullopt for a file without encryption.
    std::optional<quint32> permissions() const;

private:
    PdfFileStructure();
    struct Parsed;
    std::unique_ptr<Parsed> _parsed;
};
