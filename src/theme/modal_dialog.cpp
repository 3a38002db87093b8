/*
 * Lays a scrim and a content widget over a window and runs them from open() to close().
 * _placeContent() alone computes the content's rectangle: window resizes call it directly, wheel
 * turns and focus changes through _scrollBy(). A press on the scrim, Escape or a caller can end
 * the dialog, and _closing lets close() do its work once.
 */
#include "theme/modal_dialog.h"

#include "theme/accessible_role.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

ModalDialog* ModalDialog::open(QWidget* inWindow, QWidget* content, const QColor& scrim)
{
    if (!inWindow || !content)
        return nullptr;
    auto* dialog = new ModalDialog(inWindow, content, scrim);
    dialog->show();
    dialog->raise();
    dialog->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// The focus is remembered here because open() moves it to the dialog right after construction.
ModalDialog::ModalDialog(QWidget* inWindow, QWidget* content, const QColor& scrim)
    : WindowOverlay(inWindow),
      _content(content),
      _scrim(scrim),
      _previousFocus(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("modalDialog"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::Dialog);
    _content->setParent(this);
    // Presses inside the content must not reach the scrim, which would close the dialog.
    _content->setAttribute(Qt::WA_NoMousePropagation);
    _content->show();
    // The content passes no mouse events to its parent, wheel turns included, so they are picked
    // up at the content instead of in wheelEvent().
    _content->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && _content->isAncestorOf(now))
            _bringIntoView(now);
    });
    _placeContent();
}

void ModalDialog::_placeContent()
{
    const int available = qMax(0, width() - 2 * kHorizontalInset);
    const int contentWidth = qMin(_content->sizeHint().width(), available);
    const int contentHeight =
        _content->hasHeightForWidth() ? _content->heightForWidth(contentWidth) : _content->sizeHint().height();
    const int x = (width() - contentWidth) / 2;
    // A dialog taller than the window starts with its top in view and scrolls.
    const int overflow = qMax(0, contentHeight + 2 * kVerticalInset - height());
    // Clamping here lets _scrollBy() add a delta unchecked. Content 600 tall in a window of 500
    // overflows by 600 + 48 - 500 = 148, so its top runs from 24 to -124, where its bottom edge
    // stands at 476, 24 above the window's.
    _scroll = qBound(0, _scroll, overflow);
    const int y = overflow > 0 ? kVerticalInset - _scroll : (height() - contentHeight) / 2;
    _content->setGeometry(x, y, contentWidth, contentHeight);
}

void ModalDialog::_scrollBy(int delta)
{
    _scroll += delta;
    _placeContent();
}

void ModalDialog::_bringIntoView(QWidget* widget)
{
    // The mapped position already includes the current scroll, so the distance past an edge is
    // exactly the delta to scroll by.
    const QRect area = QRect(widget->mapTo(this, QPoint(0, 0)), widget->size());
    if (area.bottom() > height() - kVerticalInset)
        _scrollBy(area.bottom() - (height() - kVerticalInset));
    else if (area.top() < kVerticalInset)
        _scrollBy(area.top() - kVerticalInset);
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _content && event->type() == QEvent::Wheel) {
        // A common wheel notch of 120 moves the content by 30 pixels; a positive delta lowers
        // _scroll and brings the top back.
        _scrollBy(-static_cast<QWheelEvent*>(event)->angleDelta().y() / 4);
        return true;
    }
    return WindowOverlay::eventFilter(watched, event);
}

void ModalDialog::windowResized()
{
    _placeContent();
}

void ModalDialog::close()
{
    if (_closing)
        return;
    // Set first, since hiding, moving the focus and closed() can all run code that calls close()
    // again. deleteLater() keeps the dialog alive until the running handlers have returned.
    _closing = true;
    hide();
    if (_previousFocus)
        _previousFocus->setFocus(Qt::OtherFocusReason);
    emit closed();
    deleteLater();
}

void ModalDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), _scrim);
}

void ModalDialog::wheelEvent(QWheelEvent* event)
{
    event->accept();
    _scrollBy(-event->angleDelta().y() / 4);
}

void ModalDialog::mousePressEvent(QMouseEvent* event)
{
    // Only presses on the scrim reach the dialog itself.
    event->accept();
    close();
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
}

bool ModalDialog::focusNextPrevChild(bool next)
{
    QList<QWidget*> chain;
    for (QWidget* widget : _content->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(this) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            chain << widget;
    }
    // Returning true with nothing to focus still ends the Tab key here, so the focus stays in the
    // dialog.
    if (chain.isEmpty())
        return true;
    const qsizetype current = chain.indexOf(QApplication::focusWidget());
    // Index -1 means no control in the chain has the focus, so Tab starts at the first and Backtab
    // at the last. Adding size - 1 steps back without going negative: from 0 of 3, (0 + 2) % 3 =
    // 2.
    qsizetype target;
    if (current < 0)
        target = next ? 0 : chain.size() - 1;
    else
        target = (current + (next ? 1 : chain.size() - 1)) % chain.size();
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
