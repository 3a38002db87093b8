/*
 * Implements a page list whose rows act as buttons, split into a model, a row delegate and a view.
 * The model stores just the page count and the current page and derives each row's number, text
 * and highlight on request. The delegate paints from those roles plus the hovered, pressed and
 * keyboard rows it reads back from the view. The view turns mouse and key events into rowClicked
 * and changes no page itself; the highlight moves when setPages is called with the new page. Two
 * marks stay separate: the selection stands for the current page, the view's current index for the
 * keyboard's row.
 */
#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "document_view/model/page_numbering.h"

#include "theme/state_layer.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <limits>

void PdfPageListModel::setPages(qint64 pageCount, qint64 currentPage)
{
    // A list view holds at most an int's worth of rows.
    pageCount = qBound<qint64>(0, pageCount, std::numeric_limits<int>::max() - qint64(1));
    // Row ranges are inclusive and the count must change between the begin and end calls. Growing
    // from 3 to 5 pages inserts rows 3 to 4; shrinking from 5 to 3 removes the same two.
    if (pageCount > _pageCount) {
        beginInsertRows(QModelIndex(), static_cast<int>(_pageCount), static_cast<int>(pageCount - 1));
        _pageCount = pageCount;
        endInsertRows();
    } else if (pageCount < _pageCount) {
        beginRemoveRows(QModelIndex(), static_cast<int>(pageCount), static_cast<int>(_pageCount - 1));
        _pageCount = pageCount;
        endRemoveRows();
    }
    const qint64 previous = _currentPage;
    _currentPage = currentPage;
    // The old row has to lose its highlight and the new one gain it, so both are announced. The
    // range check skips page 0, the initial value, and an old page that the shrink above has just
    // removed.
    for (qint64 pageNumber : {previous, currentPage}) {
        if (pageNumber >= 1 && pageNumber <= _pageCount) {
            const QModelIndex row = index(static_cast<int>(pageIndexOf(pageNumber)));
            emit dataChanged(row, row);
        }
    }
}

int PdfPageListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(_pageCount);
}

QVariant PdfPageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _pageCount)
        return {};
    const qint64 pageNumber = pageNumberOf<qint64>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("Página ") + QString::number(pageNumber);
    case PageNumberRole:
        return pageNumber;
    case SelectedRole:
        // The highlight is computed here rather than stored per row, so changing the current page
        // costs the same for a list of any length.
        return pageNumber == _currentPage;
    default:
        return {};
    }
}

PdfPageRowDelegate::PdfPageRowDelegate(PdfPageListView* view) : QStyledItemDelegate(view), _view(view)
{}

QSize PdfPageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The set is mutable because sizeHint and paint are const in the base class.
    _builtRows.insert(index.row());
    return QSize(option.rect.width(), kRowHeight);
}

void PdfPageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    _builtRows.insert(index.row());
    const bool selected = index.data(PdfPageListModel::SelectedRole).toBool();
    const qint64 pageNumber = index.data(PdfPageListModel::PageNumberRole).toLongLong();
    const QRectF row(option.rect);

    // The view uses one painter for the rows it draws, so the font, pen and brush set here must
    // not leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected)
        painter->fillRect(row, _look.selectedSurface);
    // Hover and press are the view's state, not the model's, which is why the delegate keeps a
    // pointer to its view.
    const InteractionState state{_view->hoveredRow() == index.row(), false, _view->pressedRow() == index.row()};
    const QColor layer = stateLayerColor(_look.stateLayer, state);
    if (layer.alpha() > 0)
        painter->fillRect(row, layer);

    // Centred vertically: in a row 48 high starting at the origin, the badge spans 16 to 40 across
    // and 12 to 36 down.
    const QRectF badge(row.left() + kPadding, row.center().y() - kBadgeRadius, 2 * kBadgeRadius, 2 * kBadgeRadius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? _look.selectedBadge : _look.badge);
    painter->drawEllipse(badge);
    painter->setFont(_look.badgeFont);
    painter->setPen(selected ? _look.selectedBadgeText : _look.badgeText);
    painter->drawText(badge, Qt::AlignCenter, QString::number(pageNumber));

    // The title takes what is left between the badge's gap and the right padding. In a row 240
    // wide it starts at 40 + 16 = 56 and is 240 - 16 - 40 - 16 = 168 wide.
    const QRectF title(badge.right() + kTitleGap, row.top(), row.right() - kPadding - badge.right() - kTitleGap,
                       row.height());
    painter->setFont(selected ? _look.selectedTitleFont : _look.titleFont);
    painter->setPen(selected ? _look.selectedTitle : _look.title);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The elision measures with the font set just above, so the bold title of the selected row is
    // cut by its own width.
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(painter->font()).elidedText(text, Qt::ElideRight, title.width()));
    if (_view->showsFocusRing() && _view->keyboardRow() == index.row())
        _look.focusRing.paint(*painter,
                              row.adjusted(kFocusRingInset, kFocusRingInset, -kFocusRingInset, -kFocusRingInset),
                              kFocusRingRadius);
    painter->restore();
}

PdfPageListView::PdfPageListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Tab reaches the list; a click on a row leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    // This stops user input from selecting rows; selectCurrentRow still selects through the
    // selection model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With auto scroll off, _moveKeyboardRowTo has to call scrollTo itself.
    setAutoScroll(false);
    // Lets the view measure one row and reuse the size, which holds as long as sizeHint gives the
    // same height for each row.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    // Scrolling is per pixel, so one step is 24 pixels, half a row.
    verticalScrollBar()->setSingleStep(PdfPageRowDelegate::kRowHeight / 2);
}

void PdfPageListView::setScrollBarColors(const QColor& handle, const QColor& hoveredHandle)
{
    if (handle == _scrollHandle && hoveredHandle == _hoveredScrollHandle)
        return;
    _scrollHandle = handle;
    _hoveredScrollHandle = hoveredHandle;
    // The HexArgb form writes the alpha too; the default colour name would drop it and make a
    // translucent handle opaque.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px;"
                       " margin: 0 2px 0 0; }"
                       "QScrollBar::handle:vertical:hover { background: %2; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb), hoveredHandle.name(QColor::HexArgb)));
}

void PdfPageListView::selectCurrentRow()
{
    const auto* pages = qobject_cast<const PdfPageListModel*>(model());
    if (!pages)
        return;
    const qint64 current = pages->currentPage();
    const QModelIndex row = current >= 1 && current <= pages->pageCount()
                                ? pages->index(static_cast<int>(pageIndexOf(current)))
                                : QModelIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Leaves a selection that is already right untouched, so repeated rebuilds with the same page
    // send no selection changes. Right means exactly that one row, or none when the current page
    // is outside the list.
    if (selected.size() == (row.isValid() ? 1 : 0) && (!row.isValid() || selected.first() == row))
        return;
    if (row.isValid())
        selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

int PdfPageListView::_rowAt(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

void PdfPageListView::_setHoveredRow(int row)
{
    if (row == _hoveredRow)
        return;
    _hoveredRow = row;
    viewport()->update();
}

// The rows are buttons, not selectable items: a press and a release on the same row
// report that row, and nothing else of the view's item handling runs.
void PdfPageListView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (showsFocusRing()) {
        _focusCue.pointerPressed();
        viewport()->update();
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press below the last row stores -1, which means no row.
    _pressedRow = _rowAt(event->position().toPoint());
    viewport()->update();
}

void PdfPageListView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The press is cleared before the signal goes out, so a handler that rebuilds the list finds
    // no row pressed. The test for pressed >= 0 matters: a press and release in the empty area
    // both give -1 and would otherwise match.
    const int pressed = _pressedRow;
    _pressedRow = -1;
    viewport()->update();
    if (pressed >= 0 && pressed == _rowAt(event->position().toPoint()))
        emit rowClicked(pressed);
}

void PdfPageListView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    _setHoveredRow(_rowAt(event->position().toPoint()));
}

void PdfPageListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click counts as a press of its own.
    mousePressEvent(event);
}

int PdfPageListView::keyboardRow() const
{
    const QModelIndex row = currentIndex();
    return row.isValid() ? row.row() : -1;
}

int PdfPageListView::_firstKeyboardRow() const
{
    const auto* pages = qobject_cast<const PdfPageListModel*>(model());
    if (!pages || pages->rowCount() == 0)
        return -1;
    const qint64 current = pages->currentPage();
    if (current >= 1 && current <= pages->pageCount()) {
        const int row = static_cast<int>(pageIndexOf(current));
        // visualRect is in viewport coordinates, so a row that is only partly in view still
        // counts.
        if (visualRect(pages->index(row)).intersects(viewport()->rect()))
            return row;
    }
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void PdfPageListView::_moveKeyboardRowTo(int row)
{
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (!index.isValid())
        return;
    // NoUpdate moves the current index without touching the selection, which keeps marking the
    // current page.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    viewport()->update();
}

std::optional<int> PdfPageListView::_keyboardRowAfter(int key) const
{
    const int count = model() ? model()->rowCount() : 0;
    // With no keyboard row yet, the move is counted from the row where Tab would start.
    const int row = keyboardRow() >= 0 ? keyboardRow() : _firstKeyboardRow();
    // Whole rows only: a viewport 500 high gives 500 / 48 = 10. The minimum of 1 keeps the page
    // keys moving in a viewport lower than one row.
    const int rowsInView = qMax(1, viewport()->height() / PdfPageRowDelegate::kRowHeight);
    switch (key) {
    case Qt::Key_Up:
        return qMax(0, row - 1);
    case Qt::Key_Down:
        // Clamped, so Down on the last row returns that same row and the key still counts as
        // handled. keyPressEvent has already ruled out an empty list, so count - 1 is at least 0.
        return qMin(count - 1, row + 1);
    case Qt::Key_PageUp:
        return qMax(0, row - rowsInView);
    case Qt::Key_PageDown:
        return qMin(count - 1, row + rowsInView);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
}

void PdfPageListView::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers are the page's shortcuts.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !model() || model()->rowCount() == 0) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        const int row = keyboardRow() >= 0 ? keyboardRow() : _firstKeyboardRow();
        _moveKeyboardRowTo(row);
        emit rowClicked(row);
        event->accept();
        return;
    }
    if (const std::optional<int> row = _keyboardRowAfter(key)) {
        _moveKeyboardRowTo(*row);
        event->accept();
        return;
    }
    event->ignore();
}

void PdfPageListView::focusInEvent(QFocusEvent* event)
{
    // Back from another window or a pop-up, the keyboard stays on its row; otherwise it starts
    // again from the rows in view.
    const bool back = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // Worked out before the base class handler runs, because that handler may set a current item
    // of its own.
    const bool keepRow = back && keyboardRow() >= 0;
    QListView::focusInEvent(event);
    _focusCue.focusIn(event->reason());
    if (!keepRow) {
        const int row = _firstKeyboardRow();
        // A row of 0 or more implies a model, since _firstKeyboardRow returns -1 without one.
        const QModelIndex index = row >= 0 ? model()->index(row, 0) : QModelIndex();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

void PdfPageListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    _focusCue.focusOut(event->reason());
    // The keyboard's row is the list's current item, which assistive technology reads as focused;
    // with the focus gone for good, no row is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

bool PdfPageListView::viewportEvent(QEvent* event)
{
    // No move event follows once the pointer has left the viewport, so the last hovered row would
    // stay lit without this.
    if (event->type() == QEvent::Leave)
        _setHoveredRow(-1);
    return QListView::viewportEvent(event);
}
