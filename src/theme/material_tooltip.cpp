/*
 * Shows a control's tooltip text in one box that the whole program shares. The event filter starts
 * a single-shot timer when the pointer enters the control; when it fires, showNow() creates the
 * box or moves it into the control's window, records the control as its owner, fills in text and
 * colours, and places it. Leaving, pressing, hiding and window deactivation stop the timer, and
 * hide the box only if this control owns it, so one control's events leave another's box alone.
 */
#include "theme/material_tooltip.h"

#include "theme/accessible_role.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {

constexpr qreal kPaddingX = 8;
constexpr qreal kPaddingY = 4;
constexpr qreal kRadius = 4;
constexpr int kWindowMargin = 8;

class ToolTipBubble : public QWidget {
public:
    explicit ToolTipBubble(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("materialToolTip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleRole(this, QAccessible::ToolTip);
    }

    void configure(const QString& text, const Theme& theme)
    {
        _text = text;
        setAccessibleName(text);
        _background = withOpacity(theme.colors.inverseSurface(), 0.9);
        _foreground = theme.colors.inverseOnSurface();
        _lineHeight = theme.text.bodySmall.lineHeight;
        // Must come before the measuring below, which reads the widget's current font.
        setFont(theme.font(theme.text.bodySmall));
        const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(_text);
        resize(static_cast<int>(std::ceil(textWidth + 2 * kPaddingX)),
               static_cast<int>(std::ceil(_lineHeight + 2 * kPaddingY)));
        update();
    }

    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_background);
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        const QFontMetricsF metrics(font());
        // Shares out the line height in the font's own ratio of ascent to descent: line height 16,
        // ascent 9 and descent 3 give 4 + 16 * 9 / 12 = 16.
        const qreal baseline = kPaddingY + _lineHeight * metrics.ascent() / (metrics.ascent() + metrics.descent());
        painter.setPen(_foreground);
        painter.drawText(QPointF(kPaddingX, baseline), _text);
    }

private:
    QString _text;
    QColor _background;
    QColor _foreground;
    qreal _lineHeight = 16;
};

// The box is a child of the window that showed it last and is destroyed with it; the guarded
// pointer then turns null, and showNow() makes a new box.
QPointer<ToolTipBubble>& bubble()
{
    static QPointer<ToolTipBubble> instance;
    return instance;
}

// The control whose text the box shows.
QPointer<QWidget>& bubbleOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

MaterialToolTip::MaterialToolTip(QWidget* control) : QObject(control), _control(control)
{
    _delay.setSingleShot(true);
    _delay.setInterval(kShowDelayMs);
    connect(&_delay, &QTimer::timeout, this, &MaterialToolTip::showNow);
    if (_control)
        _control->installEventFilter(this);
}

MaterialToolTip::~MaterialToolTip()
{
    // While the control itself is being destroyed the guarded owner pointer may already be null,
    // so a missing owner also hides the box.
    if (!bubbleOwner() || bubbleOwner() == _control)
        hideBubble();
}

void MaterialToolTip::setTheme(const Theme& theme)
{
    // Only stored: the new theme reaches the box the next time configure() runs.
    _theme = theme;
}

void MaterialToolTip::showNow()
{
    // A direct call may come while the delay is running; stopping it prevents a second show.
    _delay.stop();
    if (!_control || !_control->isVisible() || _control->toolTip().isEmpty())
        return;
    QWidget* window = _control->window();
    if (window == _control)
        return;
    if (!bubble())
        bubble() = new ToolTipBubble(window);
    else if (bubble()->parentWidget() != window)
        bubble()->setParent(window);
    ToolTipBubble* box = bubble();
    bubbleOwner() = _control;
    box->configure(_control->toolTip(), _theme);

    const QRect control(_control->mapTo(window, QPoint(0, 0)), _control->size());
    int x = control.center().x() - box->width() / 2;
    // bottom() is the control's last row, hence the 1: top 100 and height 40 give 139, so the box
    // starts at 144.
    int y = control.bottom() + 1 + kGap;
    if (y + box->height() > window->height() - kWindowMargin)
        y = control.top() - kGap - box->height();  // no room below: above the control
    // The inner qMax keeps the upper bound from dropping below the lower one. A box 120 wide in a
    // window 100 wide would give -28; the bound becomes 8 and the box starts there.
    x = qBound(kWindowMargin, x, qMax(kWindowMargin, window->width() - kWindowMargin - box->width()));
    y = qMax(0, y);
    box->move(x, y);
    box->raise();
    // Needed even if the box was already up, because setParent() hides a widget.
    box->show();
}

QWidget* MaterialToolTip::visibleBubble()
{
    return bubble() && bubble()->isVisible() ? bubble().data() : nullptr;
}

QString MaterialToolTip::visibleText()
{
    return visibleBubble() ? bubble()->text() : QString();
}

void MaterialToolTip::hideBubble()
{
    if (bubble())
        bubble()->hide();
}

bool MaterialToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _control)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // the Material box replaces Qt's own tooltip
    case QEvent::Enter:
        _delay.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        _delay.stop();
        if (bubbleOwner() == _control)
            hideBubble();
        break;
    case QEvent::ToolTipChange:
        if (visibleBubble() && bubbleOwner() == _control)
            bubble()->configure(_control->toolTip(), _theme);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
