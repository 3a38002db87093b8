#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PdfEmptyState::PdfEmptyState(QWidget* parent)
    : QWidget(parent), _openButton(new QPushButton(QStringLiteral("Selecionar PDF do Finder"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Nenhum documento aberto"), this), 0, Qt::AlignHCenter);
    layout->addWidget(_openButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(_openButton, &QPushButton::clicked, this, [this] {
        if (_onOpen)
            _onOpen();
    });
}

void PdfEmptyState::rebuild(std::function<void()> onOpen, const Theme&)
{
    _onOpen = std::move(onOpen);
}
