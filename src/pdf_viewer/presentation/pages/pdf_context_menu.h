#pragma once

#include "theme/popup_menu.h"
#include "theme/popup_menu_entry.h"
#include "theme/theme.h"

#include <QList>
#include <QPoint>
#include <QRectF>
#include <functional>

class PdfViewerStateController;

// The document's context menu: hand mode, centring, zoom, previous and next page, the
// about dialog and closing the document.

// The menu hangs from a 40 × 40 square whose top-left corner is the pointer.
QRectF contextMenuAnchor(QPoint pointerInWindow);

// The eleven rows for the viewer's state when the menu opens. The first row offers the
// mode the user can switch to; previous and next page are enabled only where such a page exists.
QList<PopupMenuEntry> contextMenuEntries(bool handToolActive, qint64 currentPage, qint64 pageCount);

// Corner radius 8; every other look is the standard pop-up menu's.
PopupMenuLook contextMenuLook();

// Runs what the chosen value stands for, reading the current page now; an empty or
// unknown value runs nothing.
void runContextMenuChoice(const QString& value, PdfViewerStateController& controller,
                          const std::function<void()>& showAboutDialog);

// Opens the menu over the window of `inWindow` for the controller's state now. The menu
// returns at once; the choice runs after it has closed.
PopupMenu* showPdfContextMenu(QWidget* inWindow, QPoint pointerInWindow, PdfViewerStateController& controller,
                              const Theme& theme, std::function<void()> showAboutDialog);
