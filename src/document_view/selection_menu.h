#pragma once

#include "theme/popup_menu_entry.h"

#include <QList>

// The document view's own menu for its text selection, shown on a secondary click on text.
// Its labels are the toolkit's standard ones, in the toolkit's locale (US English).
namespace SelectionMenu {
inline const QString kCopy = QStringLiteral("copy");
inline const QString kSelectAll = QStringLiteral("select_all");

// "Copy" while copying is allowed and something is selected; "Select all" unless all text is
// selected already. No entries: no menu shows.
QList<PopupMenuEntry> entries(bool copyAllowed, bool hasSelection, bool allSelected);
}  // namespace SelectionMenu
