#include "document_view/copy_permission.h"

bool isCopyAllowed(std::optional<quint32> permissionWord)
{
    return !permissionWord || (*permissionWord & kCopyPermissionBit) != 0;
}
