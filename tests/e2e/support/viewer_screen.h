#pragma once

#include "accessibility_tree.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <optional>

// What a person reads off the viewer's window: the toolbar's texts, the sidebar's rows
// and the open surfaces from the accessibility tree; the page column and the highlighted
// rows from the window's pixels.
namespace viewer {

inline const QString kToolbar = QStringLiteral("Barra de ferramentas");
inline const QString kSidebar = QStringLiteral("Páginas");
inline const QString kEmptyState = QStringLiteral("Nenhum documento aberto");
inline const QString kDropOverlay = QStringLiteral("Solte o arquivo PDF aqui");
inline const QString kAboutDialog = QStringLiteral("Sobre o Orvalis Viewer");
inline const QString kZoomInButton = QStringLiteral("Aumentar Zoom (Cmd + +)");
inline const QString kZoomOutButton = QStringLiteral("Reduzir Zoom (Cmd + -)");
inline const QString kCentreButton = QStringLiteral("Centralizar Documento (Cmd + 0 / Duplo Clique)");
inline const QString kSidebarButton = QStringLiteral("Alternar Barra Lateral (Cmd + B)");
inline const QString kMenuButton = QStringLiteral("Menu de Opções");
inline const QString kHandOnButton = QStringLiteral("Modo Mão Ativo (Tecla H)");
inline const QString kHandOffButton = QStringLiteral("Ativar Modo Mão / Arrasto (Tecla H)");
// The role Qt gives a button that is switched on and off (the hand-mode and sidebar buttons).
inline const QString kToggleRole = QStringLiteral("check box");
inline const QString kPageField = QStringLiteral("Página");
// The document view, the pages' text for assistive technology.
inline const QString kDocument = QStringLiteral("Documento PDF");

// The zoom percentage of the toolbar ("160%"), empty while it is not shown.
QString zoomText(const AccessibilitySnapshot& tree);
// The page count of the toolbar ("/ 12"), empty while it is not shown.
QString pageCountText(const AccessibilitySnapshot& tree);
// The title of the toolbar: the file name, or "Orvalis Viewer".
QString title(const AccessibilitySnapshot& tree);
// The names of the sidebar's rows, top to bottom; empty while the sidebar is hidden.
QStringList sidebarRows(const AccessibilitySnapshot& tree);
const AccessibleNode* sidebarRow(const AccessibilitySnapshot& tree, int page);
// The sidebar rows an assistive technology reads as selected, as page numbers.
QList<int> selectedSidebarRows(const AccessibilitySnapshot& tree);
// The entries of the open pop-up menu, empty while none is open.
QStringList menuEntries(const AccessibilitySnapshot& tree);
const AccessibleNode* menuEntry(const AccessibilitySnapshot& tree, const QString& label);
bool isShown(const AccessibilitySnapshot& tree, const QString& name);
// The first object that reports the keyboard focus, or null.
const AccessibleNode* focused(const AccessibilitySnapshot& tree);
// Whether the document view reports the keyboard focus; something in the sidebar's list does.
bool documentHasFocus(const AccessibilitySnapshot& tree);
bool sidebarHasFocus(const AccessibilitySnapshot& tree);
// The document region: the body right of the sidebar, below the toolbar and its divider.
QRect documentRect(const AccessibilitySnapshot& tree, const QRect& window);

// A test document whose pages show which page they are: page N carries a row of N red
// squares near its top, then the lines `lines` (page N also reads "Page N" first).
QString writeMarkedDocument(const QString& path, int pageCount, const QStringList& extraLines = {});

// Page N of a marked document at the top of `region` (window coordinates): the number of
// red squares in the highest row of squares inside `region`; nothing when none shows.
std::optional<int> topPageMark(const QImage& window, const QRect& region);
// The widest run of white page pixels along the row `y` inside `region`: the page's
// width on the screen.
int pageWidthOnRow(const QImage& window, const QRect& region, int y);
// The rows of the sidebar whose background differs from the others'.
QList<int> highlightedSidebarRows(const QImage& window, const AccessibilitySnapshot& tree, const QRect& screenWindow);

bool near(const QColor& a, const QColor& b, int tolerance = 3);
QColor over(const QColor& top, const QColor& bottom);
QString describe(const QColor& color);

}  // namespace viewer
