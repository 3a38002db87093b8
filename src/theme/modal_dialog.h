#pragma once

#include "theme/window_overlay.h"

#include <QColor>
#include <QPointer>

// A modal dialog drawn over its window: a scrim across the whole window and the content
// centred on it, kept 40 from the window's sides and 24 from its top and bottom. The
// content is as wide as its size hint asks, or as the window allows, and as tall as it
// needs at that width; content taller than the window scrolls with the wheel and follows
// the keyboard focus. While open the dialog holds the keyboard focus (Tab cycles
// through its own controls only), so the window's other widgets and their shortcuts get
// no keys; Escape or a click on the scrim closes it. Closing hands the focus back to
// where it was and deletes the dialog with its content.
class ModalDialog : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr int kHorizontalInset = 40;
    static constexpr int kVerticalInset = 24;

    // Shows `content` (which the dialog takes over) over the window of `inWindow`.
    static ModalDialog* open(QWidget* inWindow, QWidget* content, const QColor& scrim);

    QWidget* content() const { return _content; }
    QColor scrim() const { return _scrim; }
    bool isClosing() const { return _closing; }
    void close();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowResized() override;

private:
    ModalDialog(QWidget* inWindow, QWidget* content, const QColor& scrim);
    void _placeContent();
    void _scrollBy(int delta);
    void _bringIntoView(QWidget* widget);

    QWidget* _content;
    QColor _scrim;
    QPointer<QWidget> _previousFocus;
    int _scroll = 0;  // how far a content taller than the window is scrolled up
    bool _closing = false;
};
