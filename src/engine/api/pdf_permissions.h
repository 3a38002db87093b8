#pragma once

#include <QtGlobal>

// What is known of a document's permission word. A document without an encryption dictionary
// carries none and restricts nothing; an encrypted one carries its word. Where it could not be
// told whether the document is encrypted (the second parser's module did not load, the file's
// structure does not parse, the file changed before it was read, the read failed) the answer
// is unknown, which is not the same as having no word.
struct PdfPermissions {
    enum class Kind { NotEncrypted, Word, Unknown };
    Kind kind = Kind::Unknown;
    quint32 word = 0;  // for Kind::Word

    static PdfPermissions notEncrypted() { return {Kind::NotEncrypted, 0}; }
    static PdfPermissions of(quint32 word) { return {Kind::Word, word}; }
    static PdfPermissions unknown() { return {}; }

    bool operator==(const PdfPermissions& other) const = default;
};
