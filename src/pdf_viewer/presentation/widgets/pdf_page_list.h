#pragma once

#include "theme/focus_ring.h"
#include "theme/type_scale.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <optional>

// The sidebar's page list. Row i stands for page i + 1 and holds nothing else; the rows
// are painted by a delegate on demand, so only the rows in view cost anything.

class PdfPageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PageNumberRole = Qt::UserRole + 1, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    // Grows or shrinks the list in place (keeping the view's scroll position) and moves
    // the highlight to `currentPage`; a page outside the list highlights nothing.
    void setPages(qint64 pageCount, qint64 currentPage);
    qint64 pageCount() const { return _pageCount; }
    qint64 currentPage() const { return _currentPage; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    qint64 _pageCount = 0;
    qint64 _currentPage = 0;
};

// Colours and text styles of the rows for one build.
struct PdfPageRowLook {
    QColor selectedSurface;
    QColor selectedBadge;
    QColor badge;
    QColor selectedBadgeText;
    QColor badgeText;
    QColor title;
    QColor selectedTitle;
    QColor stateLayer;
    FocusRing focusRing;
    QFont titleFont;
    QFont selectedTitleFont;
    QFont badgeFont;
};

class PdfPageListView;

// Paints one row: its surface, a 24-wide numbered badge and "Página n".
class PdfPageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kPadding = 16;
    static constexpr int kBadgeRadius = 12;
    static constexpr int kTitleGap = 16;
    // The focus ring stands this far inside the row, with these corners.
    static constexpr int kFocusRingInset = 2;
    static constexpr qreal kFocusRingRadius = 4;

    explicit PdfPageRowDelegate(PdfPageListView* view);
    void setLook(const PdfPageRowLook& look) { _look = look; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows sized or painted since the last clear; lets tests see that rows out of view
    // cost nothing.
    const QSet<int>& builtRows() const { return _builtRows; }
    void clearBuiltRows() { _builtRows.clear(); }

private:
    PdfPageListView* _view;
    PdfPageRowLook _look;
    mutable QSet<int> _builtRows;
};

// The scrolling list. Its rows are buttons: a click reports its row and leaves the keyboard
// focus where it was. The keyboard reaches the list with Tab: the focus ring then marks a row
// (the current page's when it is in view, else the top one in view), the arrow keys, Page Up,
// Page Down, Home and End move the ring, bringing its row into view, and Enter or Space report
// that row. Otherwise the list never scrolls by itself: its scroll position changes only when
// the user scrolls it.
class PdfPageListView : public QListView {
    Q_OBJECT
public:
    explicit PdfPageListView(QWidget* parent = nullptr);
    int pressedRow() const { return _pressedRow; }
    int hoveredRow() const { return _hoveredRow; }
    // The row the keyboard is on, or -1.
    int keyboardRow() const;
    // Whether the keyboard row shows the focus ring: the list has the focus that Tab gave it.
    bool showsFocusRing() const { return _focusCue.isShown(hasFocus()); }
    void setScrollBarColors(const QColor& handle, const QColor& hoveredHandle);
    // Marks the model's current page as the one selected row, as assistive technology reads
    // it (the rows paint their highlight from the model). Never scrolls.
    void selectCurrentRow();

signals:
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void _setHoveredRow(int row);
    // The row the keyboard starts on when Tab brings it in.
    int _firstKeyboardRow() const;
    void _moveKeyboardRowTo(int row);
    // The row the key moves the keyboard row to; nullopt for a key that does not move it.
    std::optional<int> _keyboardRowAfter(int key) const;

    int _rowAt(QPoint position) const;

    QColor _scrollHandle;
    QColor _hoveredScrollHandle;
    int _pressedRow = -1;
    int _hoveredRow = -1;
    KeyboardFocusCue _focusCue;
};
