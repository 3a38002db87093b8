#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>

// Paints part of a widget's look that reaches beyond the widget's own rectangle (a drop
// shadow, a tag hanging over the edge). A widget can only paint inside itself, so the
// layer is a sibling of its host: a child of the host's parent, kept over the host's
// rectangle grown by `overhang`, stacked just below the host or above every sibling, and
// hidden and shown with it. It takes no input: the mouse goes to whatever lies beneath.
//
// The layer deletes itself when its host is destroyed. The host calls update() on it
// whenever what it paints changes.
//
// The painter given to the paint function has its origin at the host's top-left corner.
// The layer is clipped by the host's parent, so the parent must leave room for the overhang.
class OverflowLayer : public QWidget {
    Q_OBJECT
public:
    enum class Stacking { BelowHost, AboveSiblings };
    using PaintFunction = std::function<void(QPainter&)>;

    OverflowLayer(QWidget* host, Stacking stacking, PaintFunction paint);
    ~OverflowLayer() override;

    // How far the painting may reach beyond each edge of the host.
    void setOverhang(const QMarginsF& overhang);
    QMarginsF overhang() const { return _overhang; }
    QWidget* host() const { return _host; }
    // Follows the host's geometry, stacking and visibility now.
    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _adoptHostParent();

    QPointer<QWidget> _host;
    Stacking _stacking;
    PaintFunction _paint;
    QMarginsF _overhang;
};
