#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"

#include <QLabel>
#include <QVBoxLayout>

PdfSidebar::PdfSidebar(QWidget* parent) : QWidget(parent), _summary(new QLabel(this))
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_summary);
    layout->addStretch();
}

void PdfSidebar::rebuild(const PdfSidebarInputs& inputs, std::function<void(qint64)> onPageSelected, const Theme&)
{
    _onPageSelected = std::move(onPageSelected);
    _summary->setText(QStringLiteral("Páginas (%1)").arg(inputs.pageCount));
}
