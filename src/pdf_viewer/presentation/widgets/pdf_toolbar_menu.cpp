/*
 * Describes the options menu as data and turns a chosen entry's id back into a callback. The
 * toolbar passes the results of toolbarMenuEntries() and toolbarMenuLook() to the popup, and the
 * popup's answer goes to runToolbarMenuChoice(). The ids are plain strings shared by both ends:
 * one changed in the entries but not in the action table leaves an entry that does nothing.
 */
#include "pdf_viewer/presentation/widgets/pdf_toolbar_menu.h"

namespace {

constexpr qreal kIconSize = 16;
constexpr qreal kIconGap = 10;
constexpr qreal kHintSize = 10;
constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kDisabledCloseIcon = 0xFF9E9E9E;

}  // namespace

// Only the close entry depends on the document: with none open it is disabled and its icon turns
// from red to grey. Red also marks the exit entry's icon, label and hint.
QList<PopupMenuEntry> toolbarMenuEntries(bool documentOpen, const Theme& theme)
{
    const QColor hint = theme.darkOrLight(0xFF9E9E9E, 0xFF757575);
    const QColor red = QColor::fromRgba(kRedAccent);
    return {
        PopupMenuEntry::item(QStringLiteral("open"), QStringLiteral("Abrir PDF..."))
            .withIcon(QStringLiteral("folder_open"), kIconSize, theme.colors.primary(), kIconGap)
            .withHint(QStringLiteral("Cmd+O"), kHintSize, hint),
        PopupMenuEntry::item(QStringLiteral("close"), QStringLiteral("Fechar Documento"))
            .withIcon(QStringLiteral("close"), kIconSize, documentOpen ? red : QColor::fromRgba(kDisabledCloseIcon),
                      kIconGap)
            .withHint(QStringLiteral("Cmd+W"), kHintSize, hint)
            .withEnabled(documentOpen),
        PopupMenuEntry::divider(16),
        PopupMenuEntry::item(QStringLiteral("about"), QStringLiteral("Sobre o App..."))
            .withIcon(QStringLiteral("info_outline"), kIconSize, QColor(), kIconGap),
        PopupMenuEntry::item(QStringLiteral("website"), QStringLiteral("Visitar Website"))
            .withIcon(QStringLiteral("open_in_new"), kIconSize, QColor(), kIconGap),
        PopupMenuEntry::divider(16),
        PopupMenuEntry::item(QStringLiteral("exit"), QStringLiteral("Sair do Aplicativo"))
            .withIcon(QStringLiteral("power_settings_new"), kIconSize, red, kIconGap)
            .withLabelColor(red)
            .withHint(QStringLiteral("Cmd+Q"), kHintSize, red),
    };
}

PopupMenuLook toolbarMenuLook(const Theme& theme)
{
    PopupMenuLook look;
    look.cornerRadius = 10;
    look.outline = theme.darkOrLight(0xFF484848, 0xFFE0E0E0);
    look.outlineWidth = 1;
    return look;
}

void runToolbarMenuChoice(const QString& value, const PdfToolbarCallbacks& callbacks)
{
    // The table holds pointers into callbacks, so no function is copied; it lives only for this
    // call.
    const std::pair<const char*, const std::function<void()>*> actions[] = {
        {"open", &callbacks.onOpen},       {"close", &callbacks.onClose}, {"about", &callbacks.onAbout},
        {"website", &callbacks.onWebsite}, {"exit", &callbacks.onExit},
    };
    for (const auto& [name, action] : actions) {
        if (value == QLatin1String(name)) {
            // An id whose callback was left empty still counts as a match and ends the search.
            if (*action)
                (*action)();
            return;
        }
    }
}
