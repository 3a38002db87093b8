#include "pdf_viewer/presentation/pages/drop_overlay.h"

#include <QPainter>

DropOverlay::DropOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DropOverlay::rebuild(const Theme& theme)
{
    _theme = theme;
    update();
}

void DropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(_theme.isDark ? Qt::black : Qt::white, 0.85));
    painter.setPen(_theme.defaultTextColor());
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Solte o arquivo PDF aqui"));
}
