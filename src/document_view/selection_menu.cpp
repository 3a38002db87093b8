/*
 * Appends entries in display order, each under its own condition; with copying refused and all
 * text selected, the list stays empty.
 */
#include "document_view/selection_menu.h"

QList<PopupMenuEntry> SelectionMenu::entries(bool copyAllowed, bool hasSelection, bool allSelected)
{
    QList<PopupMenuEntry> entries;
    if (copyAllowed && hasSelection)
        entries.append(PopupMenuEntry::item(kCopy, QStringLiteral("Copy")));
    if (!allSelected)
        entries.append(PopupMenuEntry::item(kSelectAll, QStringLiteral("Select all")));
    return entries;
}
