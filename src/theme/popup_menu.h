#pragma once

#include "theme/popup_menu_entry.h"
#include "theme/theme.h"
#include "theme/window_overlay.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <functional>

class QScrollArea;

// How a pop-up menu looks beyond its entries.
struct PopupMenuLook {
    qreal cornerRadius = 4;
    QColor outline;  // invalid: no outline
    qreal outlineWidth = 1;
    QColor surface;  // invalid: the theme's menu surface colour
    qreal elevation = 3;
    qreal verticalPadding = 8;
    qreal horizontalPadding = 12;
    qreal minimumWidth = 112;
    qreal maximumWidth = 280;
};

// Where a menu of `menuSize` goes for an anchor rectangle, inside a window of `windowSize`:
// its top at the anchor's top; its left edge on the anchor's left edge, or its right edge
// on the anchor's right edge when there is more room left of the anchor than right of it;
// then moved to keep 8 from every window edge where the window is large enough.
QPointF popupMenuPosition(const QRectF& anchor, QSizeF menuSize, QSizeF windowSize);

// The menu's width for entries whose widest content (padding included) is `contentWidth`:
// rounded up to a multiple of 56 and kept between the look's minimum and maximum.
qreal popupMenuWidth(qreal contentWidth, const PopupMenuLook& look);

// A Material pop-up menu, drawn in an overlay over its window. The overlay takes every
// click and key while the menu is open: a click outside the menu or Escape dismisses it;
// the arrow keys, Home and End move between choosable entries, Enter or Space chooses
// one, and so does a click on an enabled entry. Disabled entries and dividers cannot be
// chosen. The menu closes first; the chosen entry's value is then handed to the callback
// from the event loop, exactly once. Dismissing calls nothing.
class PopupMenu : public WindowOverlay {
    Q_OBJECT
public:
    using ChoiceHandler = std::function<void(const QString& value)>;

    // Opens a menu over the window of `inWindow`; `anchor` is in that window's coordinates.
    // The menu deletes itself when it closes.
    static PopupMenu* open(QWidget* inWindow, const QRectF& anchor, const QList<PopupMenuEntry>& entries,
                           const PopupMenuLook& look, const Theme& theme, ChoiceHandler onChosen);

    const QList<PopupMenuEntry>& entries() const { return _entries; }
    // The panel and each entry, in the overlay's (that is, the window's) coordinates.
    QRect panelGeometry() const;
    QRect entryGeometry(int index) const;
    int highlightedIndex() const { return _highlighted; }
    bool isClosing() const { return _closing; }

    // Chooses entry `index` if it can be chosen; returns whether it was.
    bool choose(int index);
    void dismiss();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void windowResized() override;

private:
    PopupMenu(QWidget* inWindow, const QRectF& anchor, const QList<PopupMenuEntry>& entries, const PopupMenuLook& look,
              const Theme& theme, ChoiceHandler onChosen);
    friend class PopupMenuEntryView;

    void _buildEntries();
    void _placePanel();
    void _setHighlighted(int index);
    void _moveHighlight(int step);
    int _firstChoosable(int from, int step) const;
    void _finish(const QString* chosen);

    QList<PopupMenuEntry> _entries;
    PopupMenuLook _look;
    Theme _theme;
    ChoiceHandler _onChosen;
    QRectF _anchor;
    QWidget* _panel = nullptr;
    QScrollArea* _scroll = nullptr;
    QList<QWidget*> _entryViews;
    QPointer<QWidget> _previousFocus;
    int _highlighted = -1;
    bool _closing = false;
};
