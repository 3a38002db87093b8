/*
 * Builds the document's context menu and carries out the chosen row. Opening it takes a snapshot
 * of the controller's state for the rows; a choice comes back later as a string, which is matched
 * against the same values and turned into a controller command or the about callback. The values
 * are the only link between the two steps, so a renamed one must change in both contextMenuEntries
 * and runContextMenuChoice.
 */
#include "pdf_viewer/presentation/pages/pdf_context_menu.h"

#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

#include <QPointer>

namespace {

constexpr qreal kAnchorSide = 40;
constexpr qreal kIconSize = 18;
constexpr qreal kIconGap = 12;
constexpr QRgb kRedAccent = 0xFFFF5252;

// The value and icon name are read as Latin-1, which suits their plain ASCII; the label comes as a
// QString because it can hold accents and emoji.
PopupMenuEntry entry(const char* value, const QString& label, const char* icon)
{
    return PopupMenuEntry::item(QString::fromLatin1(value), label)
        .withIcon(QString::fromLatin1(icon), kIconSize, QColor(), kIconGap);
}

}  // namespace

QRectF contextMenuAnchor(QPoint pointerInWindow)
{
    return QRectF(QPointF(pointerInWindow), QSizeF(kAnchorSide, kAnchorSide));
}

QList<PopupMenuEntry> contextMenuEntries(bool handToolActive, qint64 currentPage, qint64 pageCount)
{
    const QColor red = QColor::fromRgba(kRedAccent);
    // Both forms carry the same value, since the command flips whichever mode is active.
    PopupMenuEntry toggle = handToolActive
                                ? entry("toggle_hand", QStringLiteral("Modo Seleção (Seta)"), "touch_app")
                                : entry("toggle_hand", QStringLiteral("Modo Mão (Pan) \U0001F590\uFE0F"), "pan_tool");
    // On page 1 of 5 only the next row is enabled, on page 5 only the previous one. While the
    // count is still 0, page 1 is neither above 1 nor below 0, so both are disabled. The 25% in
    // the zoom labels is text only; the view decides the step.
    return {
        toggle,
        PopupMenuEntry::divider(16),
        entry("center_focus", QStringLiteral("Centralizar na Tela (Cmd + 0)"), "center_focus_strong"),
        entry("zoom_in", QStringLiteral("Aumentar Zoom (+25%)"), "zoom_in"),
        entry("zoom_out", QStringLiteral("Reduzir Zoom (-25%)"), "zoom_out"),
        PopupMenuEntry::divider(16),
        entry("prev_page", QStringLiteral("Página Anterior"), "arrow_upward").withEnabled(currentPage > 1),
        entry("next_page", QStringLiteral("Próxima Página"), "arrow_downward").withEnabled(currentPage < pageCount),
        PopupMenuEntry::divider(16),
        entry("about_app", QStringLiteral("Sobre o Orvalis Viewer..."), "info_outline"),
        entry("close_file", QStringLiteral("Fechar Documento (Cmd + W)"), "close")
            .withIcon(QStringLiteral("close"), kIconSize, red, kIconGap)
            .withLabelColor(red),
    };
}

PopupMenuLook contextMenuLook()
{
    PopupMenuLook look;
    look.cornerRadius = 8;
    return look;
}

void runContextMenuChoice(const QString& value, PdfViewerStateController& controller,
                          const std::function<void()>& showAboutDialog)
{
    // Page moves start from the page at the time of the choice: if the menu opened on page 3 and
    // the view has since moved to 4, next asks for 5. goToPage checks the range again, so a row
    // enabled earlier cannot lead past the last page.
    if (value == QLatin1String("toggle_hand"))
        controller.toggleHandTool();
    else if (value == QLatin1String("center_focus"))
        controller.resetZoom();
    else if (value == QLatin1String("zoom_in"))
        controller.zoomIn();
    else if (value == QLatin1String("zoom_out"))
        controller.zoomOut();
    else if (value == QLatin1String("prev_page"))
        controller.goToPage(controller.currentPage() - 1);
    else if (value == QLatin1String("next_page"))
        controller.goToPage(controller.currentPage() + 1);
    else if (value == QLatin1String("about_app")) {
        // Calling an empty std::function would throw, so a missing callback makes this row do
        // nothing.
        if (showAboutDialog)
            showAboutDialog();
    } else if (value == QLatin1String("close_file"))
        controller.closePdf();
}

PopupMenu* showPdfContextMenu(QWidget* inWindow, QPoint pointerInWindow, PdfViewerStateController& controller,
                              const Theme& theme, std::function<void()> showAboutDialog)
{
    if (!inWindow)
        return nullptr;
    // The menu stays open after this function returns, and the controller may be destroyed
    // meanwhile; the QPointer then turns null and the choice is dropped. Whatever showAboutDialog
    // captures has no such guard and must stay valid until the choice has run.
    QPointer<PdfViewerStateController> guard(&controller);
    return PopupMenu::open(
        inWindow, contextMenuAnchor(pointerInWindow),
        contextMenuEntries(controller.isHandToolActive(), controller.currentPage(), controller.pageCount()),
        contextMenuLook(), theme, [guard, showAboutDialog = std::move(showAboutDialog)](const QString& value) {
            if (guard)
                runContextMenuChoice(value, *guard, showAboutDialog);
        });
}
