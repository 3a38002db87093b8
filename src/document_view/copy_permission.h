#pragma once

#include <QtGlobal>
#include <optional>

// The bit of a document's permission word that allows copying and extracting its text.
constexpr quint32 kCopyPermissionBit = 16;

// Copying is allowed unless the document carries a permission word whose copy bit is clear.
// A document without a permission word (not encrypted) may always be copied from.
bool isCopyAllowed(std::optional<quint32> permissionWord);
