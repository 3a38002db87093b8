#include "document_view/document_region.h"

#include "pdf_viewer/presentation/controllers/document_view_handle.h"

#include <QPainter>

DocumentRegion::DocumentRegion(DocumentViewHandle& handle, QWidget* parent) : QWidget(parent), _handle(handle) {}

DocumentRegion::~DocumentRegion() = default;

void DocumentRegion::rebuild(const DocumentRegionInputs& inputs, const DocumentRegionCallbacks& callbacks, const Theme&)
{
    _inputs = inputs;
    _callbacks = callbacks;
    update();
}

void DocumentRegion::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFF9E9E9E));
    painter.drawText(rect(), Qt::AlignCenter, _inputs.filePath);
}
