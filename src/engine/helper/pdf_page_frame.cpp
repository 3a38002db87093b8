#include "engine/helper/pdf_page_frame.h"

QSizeF PdfPageFrame::displaySize() const
{
    return rotation % 180 == 0 ? box.size() : box.size().transposed();
}

QRectF PdfPageFrame::toDisplay(const QRectF& userRect) const
{
    const qreal width = box.width();
    const qreal height = box.height();
    // The unrotated page: u to the right from the left edge, v down from the top edge.
    // (QRectF's y() is the bottom edge here, since user space grows upwards.)
    const qreal pageTop = box.y() + height;
    const qreal u1 = userRect.x() - box.x();
    const qreal u2 = userRect.x() + userRect.width() - box.x();
    const qreal v1 = pageTop - (userRect.y() + userRect.height());
    const qreal v2 = pageTop - userRect.y();
    switch (rotation) {
    case 90:
        return QRectF(QPointF(height - v2, u1), QPointF(height - v1, u2));
    case 180:
        return QRectF(QPointF(width - u2, height - v2), QPointF(width - u1, height - v1));
    case 270:
        return QRectF(QPointF(v1, width - u2), QPointF(v2, width - u1));
    default:
        return QRectF(QPointF(u1, v1), QPointF(u2, v2));
    }
}

QRectF userRectFromModuleTextBox(const QRectF& moduleBox, qreal displayHeight)
{
    const qreal top = displayHeight - moduleBox.y();
    return QRectF(moduleBox.x(), top - moduleBox.height(), moduleBox.width(), moduleBox.height());
}
