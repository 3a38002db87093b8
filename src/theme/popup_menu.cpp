/*
 * Opens a menu as an overlay across a window and hands the chosen entry's value to a handler.
 * Construction builds one row per entry in a scroll area on a panel and then places the panel; a
 * window resize repeats only the placing. Rows read entries, theme and highlight from the menu,
 * and both mouse and keyboard act through _setHighlighted() and choose(). The overlay paints
 * shadow, surface and outline beneath the rows. choose() and dismiss() both end in _finish(),
 * guarded by _closing.
 */
#include "theme/popup_menu.h"

#include "theme/accessible_role.h"
#include "theme/material_icon.h"
#include "theme/shadow.h"
#include "theme/state_layer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr qreal kWindowMargin = 8;
constexpr qreal kWidthStep = 56;
constexpr qreal kHintGap = 12;

TextStyle labelStyle(const Theme& theme)
{
    return theme.text.labelLarge;
}

// Serves both measuring and painting, so the room set aside for a hint matches the width it is
// drawn at.
TextStyle hintStyle(const Theme& theme, const PopupMenuEntry& entry)
{
    return theme.text.labelLarge.withSize(entry.hintSize).withLetterSpacing(0);
}

qreal textWidth(const QString& text, const TextStyle& style, const Theme& theme)
{
    return text.isEmpty() ? 0 : QFontMetricsF(theme.font(style)).horizontalAdvance(text);
}

// The width at which the entry fits without eliding. Padding 12, a label of 80, an icon of 24 with
// gap 12 and a hint of 30 need 24 + 80 + 36 + 42 = 182. A divider asks for nothing, so it cannot
// widen the menu.
qreal entryContentWidth(const PopupMenuEntry& entry, const PopupMenuLook& look, const Theme& theme)
{
    if (entry.kind == PopupMenuEntry::Kind::Divider)
        return 0;
    qreal width = 2 * look.horizontalPadding + textWidth(entry.label, labelStyle(theme), theme);
    if (!entry.iconName.isEmpty())
        width += entry.iconSize + entry.iconGap;
    if (!entry.hint.isEmpty())
        width += kHintGap + textWidth(entry.hint, hintStyle(theme, entry), theme);
    return width;
}

void drawLine(QPainter& painter, const QString& text, const QFont& font, qreal left, qreal centreY, qreal lineHeight)
{
    const QFontMetricsF metrics(font);
    // Centres the line on centreY, then goes down by the ascent's share of it: centre 24, line
    // height 20, ascent 15 and descent 5 give 24 - 10 + 15 = 29.
    const qreal baseline =
        centreY - lineHeight / 2 + lineHeight * metrics.ascent() / (metrics.ascent() + metrics.descent());
    painter.setFont(font);
    painter.drawText(QPointF(left, baseline), text);
}

}  // namespace

QPointF popupMenuPosition(const QRectF& anchor, QSizeF menuSize, QSizeF windowSize)
{
    const qreal roomLeft = anchor.left();
    const qreal roomRight = windowSize.width() - anchor.right();
    // The menu extends towards the side with more room. An anchor from 700 to 740 in a window 800
    // wide has 700 on its left and 60 on its right, so a menu 200 wide aligns right edges and
    // starts at 540. Equal room aligns left edges.
    qreal x = roomLeft > roomRight ? anchor.right() - menuSize.width() : anchor.left();
    qreal y = anchor.top();
    auto fit = [](qreal position, qreal extent, qreal available) {
        // The furthest position that keeps the margin at the far edge: a menu 300 high in a window
        // of 400 may start at 92 at most, so an anchor top of 200 moves up to 92. At 390 high the
        // limit is 2, below the margin, and the menu is centred at 5.
        const qreal high = available - kWindowMargin - extent;
        if (high < kWindowMargin)
            return qMax<qreal>(0, (available - extent) / 2);  // too big to keep the margins: centre it
        return qBound(kWindowMargin, position, high);
    };
    x = fit(x, menuSize.width(), windowSize.width());
    y = fit(y, menuSize.height(), windowSize.height());
    return QPointF(x, y);
}

qreal popupMenuWidth(qreal contentWidth, const PopupMenuLook& look)
{
    // Rounds up to whole steps of 56, so 182 becomes 224. The tiny subtraction keeps a width that
    // is a whole number of steps, such as 112, from jumping a step through floating-point error.
    const qreal stepped = std::ceil(contentWidth / kWidthStep - 1e-9) * kWidthStep;
    // Applied last, so a limit from the look wins even if it is no multiple of the step. The
    // minimum must not exceed the maximum.
    return qBound(look.minimumWidth, stepped, look.maximumWidth);
}

// One row of the menu: paints itself from its entry and the menu's state.
class PopupMenuEntryView : public QWidget {
public:
    PopupMenuEntryView(PopupMenu* menu, int index, QWidget* parent) : QWidget(parent), _menu(menu), _index(index)
    {
        // The menu's entries must be in place before any row is built, as height, cursor and
        // accessibility are read from them once, here.
        const PopupMenuEntry& entry = menu->_entries.at(index);
        // _placePanel() rounds each height the same way, so its sum matches the rows.
        setFixedHeight(qRound(entry.height));
        // Without tracking, moves would arrive only while a button is held and the highlight would
        // not follow the pointer.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        if (entry.isChoosable())
            setCursor(Qt::PointingHandCursor);
        if (entry.kind == PopupMenuEntry::Kind::Divider) {
            setAccessibleRole(this, QAccessible::Separator);
        } else {
            setAccessibleRole(this, QAccessible::MenuItem);
            setAccessibleName(entry.label);
            setEnabled(entry.enabled);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PopupMenuEntry& entry = _menu->_entries.at(_index);
        const Theme& theme = _menu->_theme;
        const PopupMenuLook& look = _menu->_look;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        if (entry.kind == PopupMenuEntry::Kind::Divider) {
            // Rounded down to a whole pixel so antialiasing does not smear the line over two rows:
            // a height of 17 has its centre at 8.5, and the line starts at 8.
            painter.fillRect(QRectF(0, std::floor(area.center().y()), area.width(), 1), theme.dividerColor());
            return;
        }
        const QColor defaultText = theme.defaultTextColor();
        // The highlight comes from the menu rather than from this row's own hover state, so
        // pointer and keyboard share a single highlighted row.
        if (_menu->_highlighted == _index) {
            const InteractionState state{true, false, _pressed};
            painter.fillRect(area, stateLayerColor(defaultText, state));
        }
        // A disabled entry dims what is drawn in the menu's standard colours; colours
        // given by the entry itself are kept.
        const QColor disabled = theme.disabledContentColor();
        auto pick = [&](const QColor& given, const QColor& standard) {
            if (given.isValid())
                return given;
            return entry.enabled ? standard : disabled;
        };
        qreal x = look.horizontalPadding;
        const qreal centreY = area.center().y();
        if (!entry.iconName.isEmpty()) {
            const QRectF iconRect(x, centreY - entry.iconSize / 2, entry.iconSize, entry.iconSize);
            MaterialIcon::paint(painter, iconRect, entry.iconName, pick(entry.iconColor, theme.defaultIconColor()));
            x += entry.iconSize + entry.iconGap;
        }
        // The hint is placed from the right edge first and the label gets what remains. In a row
        // 224 wide with padding 12 and a hint of 30, the hint starts at 182 and the label must end
        // by 170; a longer label is elided.
        qreal labelRight = area.width() - look.horizontalPadding;
        if (!entry.hint.isEmpty()) {
            const TextStyle style = hintStyle(theme, entry);
            const QFont font = theme.font(style);
            const qreal width = QFontMetricsF(font).horizontalAdvance(entry.hint);
            painter.setPen(pick(entry.hintColor, theme.colors.onSurfaceVariant()));
            drawLine(painter, entry.hint, font, labelRight - width, centreY, style.lineHeight);
            labelRight -= width + kHintGap;
        }
        const TextStyle style = labelStyle(theme);
        const QFont font = theme.font(style);
        const QString label =
            QFontMetricsF(font).elidedText(entry.label, Qt::ElideRight, qMax<qreal>(0, labelRight - x));
        painter.setPen(pick(entry.labelColor, defaultText));
        drawLine(painter, label, font, x, centreY, style.lineHeight);
    }

    void mouseMoveEvent(QMouseEvent*) override
    {
        // Dividers and disabled rows leave the highlight where it was.
        if (_menu->_entries.at(_index).isChoosable())
            _menu->_setHighlighted(_index);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton || !_menu->_entries.at(_index).isChoosable())
            return;
        _pressed = true;
        _menu->_setHighlighted(_index);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        const bool wasPressed = _pressed;
        _pressed = false;
        update();
        // The pressed row receives the release even if the pointer has left it, so the rectangle
        // test lets the user cancel by dragging off. choose() only schedules deletion, so this row
        // outlives the handler.
        if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _menu->choose(_index);
    }

private:
    PopupMenu* _menu;
    int _index;
    bool _pressed = false;
};

// Returns null without a window. The menu deletes itself after closing, so a pointer kept by the
// caller does not stay valid.
PopupMenu* PopupMenu::open(QWidget* inWindow, const QRectF& anchor, const QList<PopupMenuEntry>& entries,
                           const PopupMenuLook& look, const Theme& theme, ChoiceHandler onChosen)
{
    if (!inWindow)
        return nullptr;
    auto* menu = new PopupMenu(inWindow, anchor, entries, look, theme, std::move(onChosen));
    menu->show();
    menu->raise();
    menu->setFocus(Qt::PopupFocusReason);
    return menu;
}

// The entries are copied before _buildEntries() needs them, and the focus is recorded before
// open() moves it to the menu.
PopupMenu::PopupMenu(QWidget* inWindow, const QRectF& anchor, const QList<PopupMenuEntry>& entries,
                     const PopupMenuLook& look, const Theme& theme, ChoiceHandler onChosen)
    : WindowOverlay(inWindow),
      _entries(entries),
      _look(look),
      _theme(theme),
      _onChosen(std::move(onChosen)),
      _anchor(anchor),
      _previousFocus(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("popupMenu"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::PopupMenu);
    setAccessibleName(QStringLiteral("Menu"));
    _buildEntries();
    _placePanel();
}

void PopupMenu::_buildEntries()
{
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("popupMenuPanel"));
    _panel->setAttribute(Qt::WA_TranslucentBackground);
    // Presses on the panel's padding must not reach the overlay, which would dismiss the menu.
    _panel->setAttribute(Qt::WA_NoMousePropagation);
    auto* panelLayout = new QVBoxLayout(_panel);
    // Keeps the rows clear of the outline; an outline 1.5 wide takes 2 pixels on each side.
    // _placePanel() must add the same inset.
    const int inset = _look.outline.isValid() ? static_cast<int>(std::ceil(_look.outlineWidth)) : 0;
    panelLayout->setContentsMargins(inset, inset, inset, inset);

    _scroll = new QScrollArea(_panel);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars does not stop scrolling: the wheel still works, and _setHighlighted()
    // scrolls a row into view.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->viewport()->setAutoFillBackground(false);
    panelLayout->addWidget(_scroll);

    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* listLayout = new QVBoxLayout(list);
    const int padding = qRound(_look.verticalPadding);
    listLayout->setContentsMargins(0, padding, 0, padding);
    listLayout->setSpacing(0);
    for (int i = 0; i < _entries.size(); ++i) {
        auto* view = new PopupMenuEntryView(this, i, list);
        listLayout->addWidget(view);
        _entryViews << view;
    }
    _scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on; the panel paints the surface
}

void PopupMenu::_placePanel()
{
    qreal content = 0;
    qreal height = 2 * _look.verticalPadding;
    // The widest entry sets the width and the rows add up to the height.
    for (const PopupMenuEntry& entry : _entries) {
        content = qMax(content, entryContentWidth(entry, _look, _theme));
        height += qRound(entry.height);
    }
    const qreal inset = _look.outline.isValid() ? std::ceil(_look.outlineWidth) : 0;
    const qreal width = popupMenuWidth(content + 2 * inset, _look);
    // Capped to the window less both margins, and the rest scrolls. Six rows of 48 with padding 8
    // need 304; a window 280 high allows 264.
    height = qMin(height + 2 * inset, qMax<qreal>(0, this->height() - 2 * kWindowMargin));
    const QPointF position = popupMenuPosition(_anchor, QSizeF(width, height), size());
    _panel->setGeometry(QRectF(position, QSizeF(width, height)).toRect());
    update();
}

void PopupMenu::windowResized()
{
    _placePanel();
}

QRect PopupMenu::panelGeometry() const
{
    return _panel->geometry();
}

QRect PopupMenu::entryGeometry(int index) const
{
    // A row's rectangle is in overlay coordinates and moves with scrolling, so it can lie outside
    // the panel. An index out of range gives an empty rectangle.
    if (index < 0 || index >= _entryViews.size())
        return {};
    QWidget* view = _entryViews.at(index);
    return QRect(view->mapTo(const_cast<PopupMenu*>(this), QPoint(0, 0)), view->size());
}

void PopupMenu::_setHighlighted(int index)
{
    if (index == _highlighted)
        return;
    _highlighted = index;
    // A negative index clears the highlight and has no row to scroll to.
    if (index >= 0 && index < _entryViews.size())
        _scroll->ensureWidgetVisible(_entryViews.at(index), 0, 0);
    for (QWidget* view : _entryViews)
        view->update();
}

int PopupMenu::_firstChoosable(int from, int step) const
{
    // The step must not be 0, or an entry that cannot be chosen would loop forever. A start
    // outside the list returns -1 at once, which _moveHighlight() relies on when it steps past an
    // end.
    for (int i = from; i >= 0 && i < _entries.size(); i += step) {
        if (_entries.at(i).isChoosable())
            return i;
    }
    return -1;
}

void PopupMenu::_moveHighlight(int step)
{
    int next;
    if (_highlighted < 0)
        next = step > 0 ? _firstChoosable(0, 1) : _firstChoosable(static_cast<int>(_entries.size()) - 1, -1);
    else
        next = _firstChoosable(_highlighted + step, step);
    if (next < 0)  // wrap around
        next = step > 0 ? _firstChoosable(0, 1) : _firstChoosable(static_cast<int>(_entries.size()) - 1, -1);
    if (next >= 0)
        _setHighlighted(next);
}

bool PopupMenu::choose(int index)
{
    // Enter without a highlighted row arrives with a negative index; it is refused here and the
    // menu stays open.
    if (_closing || index < 0 || index >= _entries.size() || !_entries.at(index).isChoosable())
        return false;
    const QString value = _entries.at(index).value;
    _finish(&value);
    return true;
}

void PopupMenu::dismiss()
{
    if (!_closing)
        _finish(nullptr);
}

void PopupMenu::_finish(const QString* chosen)
{
    // Set before anything else, because hiding, the focus change and closed() can run code that
    // calls choose() or dismiss() again.
    _closing = true;
    hide();
    // Done before the handler runs, so a choice that opens something else finds the former focus
    // restored.
    if (_previousFocus)
        _previousFocus->setFocus(Qt::PopupFocusReason);
    emit closed();
    // A null value means dismissal, and the handler is not called. Otherwise handler and value are
    // copied into a call bound to the application object, so it does not depend on the menu still
    // existing.
    if (chosen && _onChosen) {
        // The choice runs from the event loop, after the menu has gone.
        QMetaObject::invokeMethod(
            qApp, [handler = _onChosen, value = *chosen] { handler(value); }, Qt::QueuedConnection);
    }
    deleteLater();
}

void PopupMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(_panel->geometry());
    // Capped at half the shorter side: a radius of 28 on a panel 40 high becomes 20.
    const qreal radius = qMin(_look.cornerRadius, qMin(panel.width(), panel.height()) / 2);
    // Painted on the overlay because the shadow reaches beyond the panel, and first so that the
    // surface covers its inner part.
    paintBoxShadows(painter, panel, radius, elevationShadows(_look.elevation));
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.surface.isValid() ? _look.surface : _theme.menuSurfaceColor());
    painter.drawPath(shape);
    if (_look.outline.isValid() && _look.outlineWidth > 0) {
        // A stroke straddles its path, so the path moves in by half the width to keep the line
        // inside the panel: width 2 moves it by 1 and turns radius 12 into 11.
        const qreal inset = _look.outlineWidth / 2;
        painter.setPen(QPen(_look.outline, _look.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(panel.adjusted(inset, inset, -inset, -inset), qMax<qreal>(0, radius - inset),
                                qMax<qreal>(0, radius - inset));
    }
}

void PopupMenu::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the panel reach the overlay itself.
    event->accept();
    dismiss();
}

void PopupMenu::wheelEvent(QWheelEvent* event)
{
    // Scrolling outside the menu must not reach what lies under the overlay.
    event->accept();
}

// QWidget::event() passes Tab on to keyPressEvent() only when this returns false.
bool PopupMenu::focusNextPrevChild(bool)
{
    return false;  // Tab moves between entries instead
}

bool PopupMenu::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
    // keyPressEvent().
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key belongs to the menu while it is open, none to the window's shortcuts.
        event->accept();
        return true;
    }
    return WindowOverlay::event(event);
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Tab:
        _moveHighlight(1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        _moveHighlight(-1);
        break;
    case Qt::Key_Home:
        // If no entry can be chosen this passes -1, which clears the highlight.
        _setHighlighted(_firstChoosable(0, 1));
        break;
    case Qt::Key_End:
        _setHighlighted(_firstChoosable(static_cast<int>(_entries.size()) - 1, -1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(_highlighted);
        break;
    case Qt::Key_Escape:
        dismiss();
        break;
    default:
        break;
    }
    // Unhandled keys are accepted too, so they do not travel on to the parent widget.
    event->accept();
}
