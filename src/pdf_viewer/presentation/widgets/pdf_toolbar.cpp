/*
 * Builds the bar's child widgets once, then refills, recolours and places them by hand on every
 * rebuild; no Qt layout manages the row. rebuild() stores the inputs, callbacks and theme, sets
 * the texts and icons, then runs _applyTheme() and _layOutRow(), in that order because fonts and
 * texts decide the widths. _layOutRow() asks _rowSlots() for what fits, hides the rest and hands
 * the title the remaining width; a resize repeats just that step. Clicks go through the stored
 * callbacks, so a rebuild changes what a button does without reconnecting anything.
 */
#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"

#include "pdf_viewer/presentation/widgets/page_number_field.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_menu.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_rules.h"
#include "pdf_viewer/presentation/widgets/pdf_toolbar_title.h"
#include "pdf_viewer/presentation/widgets/sized_text_style.h"
#include "theme/divider_line.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/popup_menu.h"
#include "theme/surface_box.h"
#include "theme/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal kToolIconSize = 20;
constexpr qreal kMenuIconSize = 22;
constexpr int kMenuTarget = 22 + 2 * 8;
constexpr int kDividerHeight = 20;
constexpr int kPageCountPadding = 6;

// A layout would apply these limits by itself, but the row is placed by hand. A widget given a
// fixed size gets exactly that size whatever its hint says: a hint of 40 with a fixed width of 60
// gives 60.
QSize settledSize(QWidget* widget)
{
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

}  // namespace

PdfToolbar::PdfToolbar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Barra de ferramentas"));
    _buildChildren();
    // The children must exist before this call, which dereferences them. It leaves the bar in a
    // complete state with no document and with empty callbacks, which the click handlers test for.
    rebuild({}, {}, Theme::light());
}

void PdfToolbar::_buildChildren()
{
    _sidebarButton = new IconButton(this);
    _sidebarButton->setToolTip(QStringLiteral("Alternar Barra Lateral (Cmd + B)"));
    _sidebarButton->setIconSize(kToolIconSize);
    connect(_sidebarButton, &IconButton::clicked, this, [this] {
        if (_callbacks.onToggleSidebar)
            _callbacks.onToggleSidebar();
    });

    _openButton = new MaterialButton(ButtonVariant::Elevated, QStringLiteral("Abrir PDF"), this);
    _openButton->setIconName(QStringLiteral("folder_open"));
    _openButton->setAccessibleName(QStringLiteral("Abrir PDF"));
    connect(_openButton, &MaterialButton::clicked, this, [this] {
        if (_callbacks.onOpen)
            _callbacks.onOpen();
    });

    _title = new PdfToolbarTitle(this);

    using Action = std::function<void()> PdfToolbarCallbacks::*;
    // The action is a pointer to a member, resolved against _callbacks at the moment of the click.
    // Capturing the function itself would freeze the one present at construction, which is empty.
    auto iconButton = [this](const QString& icon, const QString& toolTip, Action action) {
        auto* button = new IconButton(icon, kToolIconSize, toolTip, this);
        connect(button, &IconButton::clicked, this, [this, action] {
            if (_callbacks.*action)
                (_callbacks.*action)();
        });
        return button;
    };
    _centreButton =
        iconButton(QStringLiteral("center_focus_strong"),
                   QStringLiteral("Centralizar Documento (Cmd + 0 / Duplo Clique)"), &PdfToolbarCallbacks::onResetZoom);
    // The tooltip stays empty here because rebuild() sets it for the mode in force.
    _handButton = iconButton(QStringLiteral("touch_app"), QString(), &PdfToolbarCallbacks::onToggleHandTool);
    _zoomOutButton = iconButton(QStringLiteral("zoom_out"), QStringLiteral("Reduzir Zoom (Cmd + -)"),
                                &PdfToolbarCallbacks::onZoomOut);
    _zoomInButton = iconButton(QStringLiteral("zoom_in"), QStringLiteral("Aumentar Zoom (Cmd + +)"),
                               &PdfToolbarCallbacks::onZoomIn);

    _zoomBox = new SurfaceBox(this);
    _zoomBox->setCornerRadius(4);
    auto* zoomLayout = new QHBoxLayout(_zoomBox);
    zoomLayout->setContentsMargins(8, 4, 8, 4);
    _zoomText = new TextLabel(_zoomBox);
    _zoomText->setOverflow(TextLabel::Overflow::Clip);
    _zoomText->setAlignment(Qt::AlignCenter);
    zoomLayout->addWidget(_zoomText);

    _pageField = new PageNumberField(this);
    connect(_pageField, &QLineEdit::returnPressed, this, &PdfToolbar::_submitPageField);

    _pageCount = new TextLabel(this);
    _pageCount->setOverflow(TextLabel::Overflow::Clip);
    _pageCount->setAlignment(Qt::AlignCenter);

    _menuButton = new IconButton(QStringLiteral("menu"), kMenuIconSize, QStringLiteral("Menu de Opções"), this);
    _menuButton->setTargetSize(QSize(kMenuTarget, kMenuTarget));
    connect(_menuButton, &IconButton::clicked, this, [this] { openOptionsMenu(); });

    // One divider per group in _documentGroups(), which indexes them 0 to 2; a further group with
    // a divider needs this count raised.
    for (int i = 0; i < 3; ++i)
        _dividers << new DividerLine(Qt::Vertical, kDividerHeight, this);
}

void PdfToolbar::rebuild(const PdfToolbarInputs& inputs, const PdfToolbarCallbacks& callbacks, const Theme& theme)
{
    _inputs = inputs;
    _callbacks = callbacks;
    _theme = theme;

    _sidebarButton->setIconName(inputs.isSidebarVisible ? QStringLiteral("view_sidebar_outlined")
                                                        : QStringLiteral("menu_open"));
    _sidebarButton->setOnState(inputs.isSidebarVisible);
    _handButton->setOnState(inputs.isHandToolActive);
    _title->setContent(inputs.fileName.value_or(QStringLiteral("Orvalis Viewer")), theme.colors.primary(),
                       theme.defaultTextColor(), theme.font(theme.text.titleMedium.withSize(14).withWeight(600)));

    // Both branches set icon, colour and tooltip, since the button outlives each build and would
    // otherwise keep the other mode's look.
    if (inputs.isHandToolActive) {
        _handButton->setIconName(QStringLiteral("pan_tool_alt"));
        _handButton->setIconColor(theme.colors.primary());
        _handButton->setToolTip(QStringLiteral("Modo Mão Ativo (Tecla H)"));
    } else {
        _handButton->setIconName(QStringLiteral("touch_app"));
        _handButton->setIconColor(QColor());
        _handButton->setToolTip(QStringLiteral("Ativar Modo Mão / Arrasto (Tecla H)"));
    }

    _zoomText->setText(zoomPercentageText(inputs.zoomLevel));
    _zoomBox->setAccessibleName(_zoomText->text());
    // A new build starts the field again from the current page, whatever was typed.
    _pageField->setText(QString::number(inputs.currentPage));
    _pageCount->setText(QStringLiteral("/ ") + QString::number(inputs.pageCount));

    _applyTheme(theme);
    _layOutRow();
    update();
}

QColor PdfToolbar::backgroundFor(const Theme& theme)
{
    return theme.darkOrLight(0xFF282828, 0xFFEBECEF);
}

void PdfToolbar::_applyTheme(const Theme& theme)
{
    _background = backgroundFor(theme);

    for (IconButton* button : {_sidebarButton, _centreButton, _handButton, _zoomOutButton, _zoomInButton, _menuButton})
        button->setTheme(theme);
    _menuButton->setIconColor(theme.darkOrLight(0xFFE0E0E0, 0xFF424242));

    ButtonLook look;
    look.padding = QMarginsF(14, 10, 14, 10);
    look.cornerRadius = 6;
    look.outline = theme.darkOrLight(0xFF484848, 0xFFD0D0D0);
    look.outlineWidth = 1;
    look.fill = theme.darkOrLight(0xFF383838, 0xFFFFFFFF);
    look.content = theme.darkOrLight(0xFFFFFFFF, 0xDD000000);
    look.iconSize = 16;
    look.withElevation(0);
    _openButton->setTheme(theme);
    _openButton->setLook(look);

    const QColor fieldFill = theme.darkOrLight(0xFF383838, 0xFFFFFFFF);
    _zoomBox->setFill(fieldFill);
    _zoomText->setTextStyle(bodyTextOfSize(theme, 12, 500), theme.fontFamily);
    _zoomText->setColor(theme.defaultTextColor());

    _pageField->setFont(theme.font(bodyTextOfSize(theme, 12)));
    _pageField->setColors(fieldFill, theme.defaultTextColor(), theme.selectionColor());

    _pageCount->setTextStyle(bodyTextOfSize(theme, 12), theme.fontFamily);
    _pageCount->setColor(theme.darkOrLight(0xFFBDBDBD, 0xFF616161));

    for (DividerLine* divider : _dividers)
        divider->setColor(theme.dividerColor());
}

// Each group ends with its own divider and gaps, so dropping a group leaves no stray line or
// double space behind. The groups run outwards from the title, the order in which _rowSlots()
// drops them.
QList<QList<PdfToolbar::Slot>> PdfToolbar::_documentGroups() const
{
    return {
        {{_centreButton, 0}, {_handButton, 0}, {nullptr, 4}, {_dividers[0], 0}, {nullptr, 4}},
        {{_zoomOutButton, 0}, {_zoomBox, 0}, {_zoomInButton, 0}, {nullptr, 8}, {_dividers[1], 0}, {nullptr, 8}},
        {{_pageField, 0}, {_pageCount, 0}, {nullptr, 8}, {_dividers[2], 0}, {nullptr, 8}},
    };
}

int PdfToolbar::_widthOf(const QList<Slot>& part)
{
    int width = 0;
    for (const Slot& slot : part)
        width += slot.widget ? settledSize(slot.widget).width() : slot.gap;
    return width;
}

QList<PdfToolbar::Slot> PdfToolbar::_rowSlots() const
{
    // The title gives up its width first, down to its badge. When even that is not
    // enough, the document groups nearest the title give way one by one, so that the
    // options button at the right end always stays on screen.
    const QList<QList<Slot>> groups = _inputs.fileName ? _documentGroups() : QList<QList<Slot>>();
    const QList<Slot> start = {{_sidebarButton, 0}, {nullptr, 8}, {_openButton, 0}, {nullptr, 16}};
    const QList<Slot> end = {{_menuButton, 0}};
    // The least width the row can do with: the title counts only as its badge, and 16 is the gap
    // after it, which must match the one appended to the row below.
    int needed = _widthOf(start) + _title->minimumSizeHint().width() + 16 + _widthOf(end);
    for (const QList<Slot>& group : groups)
        needed += _widthOf(group);
    qsizetype firstShown = 0;
    // Suppose needed is 700, the room inside the padding is 600 and the groups measure 90, 150 and
    // 120. Dropping the first leaves 610, dropping the second 460, so the loop stops with only the
    // page group shown.
    while (firstShown < groups.size() && needed > width() - 2 * kSidePadding)
        needed -= _widthOf(groups[firstShown++]);

    QList<Slot> row = start;
    row << Slot{_title, 0} << Slot{nullptr, 16};
    for (qsizetype i = firstShown; i < groups.size(); ++i)
        row += groups[i];
    return row + end;
}

// The sidebar, open and menu buttons and the title are not listed, because every row holds them.
// The zoom text needs no entry either: it is a child of the zoom box and is hidden with it.
void PdfToolbar::_showOnly(const QList<Slot>& row)
{
    QList<QWidget*> documentElements = {_centreButton, _handButton, _zoomOutButton, _zoomBox,
                                        _zoomInButton, _pageField,  _pageCount};
    for (DividerLine* divider : _dividers)
        documentElements << divider;
    for (QWidget* element : documentElements) {
        const bool inRow =
            std::any_of(row.cbegin(), row.cend(), [element](const Slot& slot) { return slot.widget == element; });
        element->setVisible(inRow);
    }
}

void PdfToolbar::_layOutRow()
{
    // These two sizes follow their texts and must be settled before _rowSlots() measures the row;
    // otherwise a change from 90% to 100% would be placed at the old width.
    _zoomBox->setFixedSize(_zoomBox->layout()->sizeHint());
    const QSize countText = _pageCount->sizeHint();
    _pageCount->setFixedSize(countText.width() + 2 * kPageCountPadding, countText.height());

    // Everything but the title keeps its own width; the title takes what is left, but
    // never less than its badge.
    const QList<Slot> row = _rowSlots();
    _showOnly(row);
    int fixed = 0;
    for (const Slot& slot : row) {
        if (slot.widget != _title)
            fixed += _widthOf({slot});
    }
    // With a bar 800 wide and 500 taken by the other slots, gaps included, the title gets 800 - 32
    // - 500 = 268.
    const int titleWidth = qMax(_title->minimumSizeHint().width(), width() - 2 * kSidePadding - fixed);

    int x = kSidePadding;
    for (const Slot& slot : row) {
        if (!slot.widget) {
            x += slot.gap;
            continue;
        }
        const QSize size = slot.widget == _title ? QSize(titleWidth, kHeight) : settledSize(slot.widget);
        // Centred in the bar's height of 52: a widget 20 high lies at y = 16. The title spans the
        // full height and centres its own content.
        slot.widget->setGeometry(x, (kHeight - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
}

// A second call while the menu is open returns the same menu instead of stacking another. The
// QPointer turns null once the menu is destroyed, and a menu that is already closing is replaced.
PopupMenu* PdfToolbar::openOptionsMenu()
{
    if (_menu && !_menu->isClosing())
        return _menu;
    const QRectF button(_menuButton->mapTo(window(), QPoint(0, 0)), _menuButton->size());
    const QRectF anchor = button.translated(0, kToolbarMenuDrop);
    // Should a choice arrive after the toolbar is destroyed, this guarded pointer is null and
    // nothing runs.
    QPointer<PdfToolbar> toolbar(this);
    // The entries and the callbacks are those of the build the menu opened from.
    const PdfToolbarCallbacks callbacks = _callbacks;
    _menu = PopupMenu::open(this, anchor, toolbarMenuEntries(_inputs.fileName.has_value(), _theme),
                            toolbarMenuLook(_theme), _theme, [toolbar, callbacks](const QString& value) {
                                if (toolbar)
                                    runToolbarMenuChoice(value, callbacks);
                            });
    return _menu;
}

// Enter with unreadable text does nothing and leaves the text in place until the next rebuild. A
// readable number is handed on without being compared to the page count: "12" gives 12, "0x1F"
// gives 31 and "-3" gives -3.
void PdfToolbar::_submitPageField()
{
    const std::optional<qint64> page = parsePageFieldText(_pageField->text());
    if (page && _callbacks.onPageSubmitted)
        _callbacks.onPageSubmitted(*page);
}

void PdfToolbar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), _background);
}

// The row is placed by hand, so a new width has to place it again; groups dropped in a narrow bar
// return here once there is room.
void PdfToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layOutRow();
}
