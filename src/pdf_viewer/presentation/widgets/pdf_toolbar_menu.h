#pragma once

#include "pdf_viewer/presentation/widgets/pdf_toolbar_inputs.h"
#include "theme/popup_menu.h"
#include "theme/popup_menu_entry.h"
#include "theme/theme.h"

#include <QList>

// The toolbar's options menu: open, close, about, website and exit.

// How far below the menu button's own position the menu is placed.
inline constexpr qreal kToolbarMenuDrop = 40;

QList<PopupMenuEntry> toolbarMenuEntries(bool documentOpen, const Theme& theme);
// Corner radius 10 with a 1-pixel outline; surface and elevation are the theme's.
PopupMenuLook toolbarMenuLook(const Theme& theme);
// Runs the callback that belongs to `value`; any other value runs nothing.
void runToolbarMenuChoice(const QString& value, const PdfToolbarCallbacks& callbacks);
