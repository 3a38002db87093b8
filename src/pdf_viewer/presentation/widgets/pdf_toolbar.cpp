#include "pdf_viewer/presentation/widgets/pdf_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>

PdfToolbar::PdfToolbar(QWidget* parent) : QWidget(parent), _summary(new QLabel(this))
{
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(_summary);
}

void PdfToolbar::rebuild(const PdfToolbarInputs& inputs, const PdfToolbarCallbacks& callbacks, const Theme&)
{
    _callbacks = callbacks;
    _summary->setText(QStringLiteral("%1  %2%  %3 / %4")
                          .arg(inputs.fileName.value_or(QStringLiteral("Orvalis Viewer")))
                          .arg(qRound(inputs.zoomLevel * 100))
                          .arg(inputs.currentPage)
                          .arg(inputs.pageCount));
}
