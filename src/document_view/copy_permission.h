#pragma once

#include "engine/api/pdf_permissions.h"

#include <QtGlobal>

// The bit of a document's permission word that allows copying and extracting its text.
constexpr quint32 kCopyPermissionBit = 16;

// A document without encryption may always be copied from; an encrypted one when its word has
// the copy bit set. Where it is not known whether the document restricts copying, it is taken
// to restrict it.
bool isCopyAllowed(const PdfPermissions& permissions);
