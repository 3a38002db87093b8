/*
 * Decides from the permission word alone: 20 contains bit 16 and allows copying, 15 does not.
 */
#include "document_view/copy_permission.h"

bool isCopyAllowed(const PdfPermissions& permissions)
{
    switch (permissions.kind) {
    case PdfPermissions::Kind::NotEncrypted:
        return true;
    case PdfPermissions::Kind::Word:
        return (permissions.word & kCopyPermissionBit) != 0;
    case PdfPermissions::Kind::Unknown:
        break;
    }
    return false;
}
