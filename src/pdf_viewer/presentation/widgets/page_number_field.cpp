#include "pdf_viewer/presentation/widgets/page_number_field.h"

#include <QPainter>

PageNumberField::PageNumberField(QWidget* parent) : QLineEdit(parent)
{
    setFixedSize(kWidth, kHeight);
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    setAttribute(Qt::WA_TranslucentBackground);
    // A file dragged over the field belongs to the page, which opens it; a line edit
    // would take the drag for itself and type the file's path.
    setAcceptDrops(false);
    setAccessibleName(QStringLiteral("Página"));
}

void PageNumberField::setColors(const QColor& fill, const QColor& text, const QColor& selection)
{
    _fill = fill;
    QPalette colors = palette();
    // The rounded fill is painted here; the line edit's own panel stays see-through.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::Highlight, selection);
    colors.setColor(QPalette::HighlightedText, text);
    setPalette(colors);
    update();
}

void PageNumberField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    QLineEdit::paintEvent(event);
}
