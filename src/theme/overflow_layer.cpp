/*
 * Keeps a painting-only sibling aligned with its host widget. sync() matches the host's parent,
 * geometry, stacking and visibility, and runs after construction, on a new overhang and on the
 * host events picked out in the filter. paintEvent() then shifts the painter so that the supplied
 * function draws in the host's coordinates.
 */
#include "theme/overflow_layer.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

OverflowLayer::OverflowLayer(QWidget* host, Stacking stacking, PaintFunction paint)
    : QWidget(host ? host->parentWidget() : nullptr),
      _host(host),
      _stacking(stacking),
      _paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (_host) {
        _host->installEventFilter(this);
        // The layer lives exactly as long as its host.
        connect(_host, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
    sync();
}

OverflowLayer::~OverflowLayer()
{
    if (_host)
        _host->removeEventFilter(this);
}

void OverflowLayer::setOverhang(const QMarginsF& overhang)
{
    _overhang = overhang;
    sync();
}

void OverflowLayer::_adoptHostParent()
{
    if (!_host || parentWidget() == _host->parentWidget())
        return;
    // setParent() hides the widget; sync() settles its visibility again afterwards.
    setParent(_host->parentWidget());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverflowLayer::sync()
{
    // Without a parent the host can have no sibling, so the layer stays hidden until a later
    // sync() finds one.
    if (!_host || !_host->parentWidget()) {
        hide();
        return;
    }
    _adoptHostParent();
    const QMargins whole(static_cast<int>(std::ceil(_overhang.left())), static_cast<int>(std::ceil(_overhang.top())),
                         static_cast<int>(std::ceil(_overhang.right())),
                         static_cast<int>(std::ceil(_overhang.bottom())));
    // Margins are rounded up to whole pixels so the overhang is not clipped: 2.5 on the left and
    // right of a host at x 100, 50 wide, gives a layer at 97, 56 wide.
    setGeometry(_host->geometry().marginsAdded(whole));
    if (_stacking == Stacking::BelowHost)
        stackUnder(_host);
    else
        raise();
    // A child that was never shown counts as hidden until its parent shows it; only an
    // explicit hide of the host hides the layer.
    const bool hostHiddenOnPurpose = _host->isHidden() && _host->testAttribute(Qt::WA_WState_ExplicitShowHide);
    setVisible(!hostHiddenOnPurpose);
    update();
}

bool OverflowLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            sync();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverflowLayer::paintEvent(QPaintEvent*)
{
    if (!_host || !_paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken from the real geometries, so the rounding above is included: host at 100 and layer at
    // 97 shift the painter by 3.
    painter.translate(_host->geometry().topLeft() - geometry().topLeft());
    _paint(painter);
}
