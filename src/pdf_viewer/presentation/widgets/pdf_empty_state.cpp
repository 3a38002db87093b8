/*
 * Builds the view shown with no document open, in two stages. The constructor creates the parts,
 * nests them and stacks them in the column once; rebuild then supplies what can change, namely the
 * open callback, the colours and the text styles, and may run any number of times. The column is
 * positioned by hand, so rebuild and resizeEvent both end by placing it in the current rectangle.
 * The geometry getters share one helper that maps a part into this widget's coordinates.
 */
#include "pdf_viewer/presentation/widgets/pdf_empty_state.h"

#include "theme/accessible_role.h"
#include "theme/centred_column.h"
#include "theme/material_button.h"
#include "theme/surface_box.h"
#include "theme/text_label.h"
#include "widgets/orvalis_icon.h"

#include <QVBoxLayout>

namespace {

// Room around the column for the disc's shadow, which reaches about 41 below it.
constexpr int kColumnRoom = 48;

}  // namespace

PdfEmptyState::PdfEmptyState(QWidget* parent)
    : QWidget(parent),
      _column(new CentredColumn(kColumnRoom, this)),
      _disc(new SurfaceBox),
      _badge(new OrvalisIcon(kBadgeSize, QColor(), QStringLiteral("PDF"))),
      _heading(new TextLabel(QStringLiteral("Nenhum documento aberto"))),
      _invitation(new TextLabel(QStringLiteral("Arraste e solte um arquivo PDF aqui ou clique abaixo para abrir"))),
      _openButton(new MaterialButton(ButtonVariant::Elevated, QStringLiteral("Selecionar PDF do Finder"))),
      _shortcutBox(new SurfaceBox),
      _shortcuts(new TextLabel(QStringLiteral(
          "Atalhos: Cmd+O (Abrir) | Cmd+W (Fechar) | H (Mãozinha) | Cmd+0 / Duplo Clique (Centralizar)")))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(QStringLiteral("Nenhum documento aberto"));

    _disc->setShape(SurfaceBox::Shape::Circle);
    // 5 % of 255 is 12.75, so the shadow is black at alpha 13.
    _disc->setShadows({BoxShadow{QColor(0, 0, 0, qRound(0.05 * 255)), QPointF(0, 4), 20, 0}});
    auto* discLayout = new QVBoxLayout(_disc);
    discLayout->setContentsMargins(kDiscPadding, kDiscPadding, kDiscPadding, kDiscPadding);
    // The layout is installed on the disc, so adding the badge also makes the disc its parent and
    // owner.
    discLayout->addWidget(_badge);

    _openButton->setIconName(QStringLiteral("file_open"));
    ButtonLook look;
    look.padding = QMarginsF(24, 16, 24, 16);
    look.withElevation(2);
    _openButton->setLook(look);
    // Connected once. The lambda looks up the callback at click time, so rebuild can swap it
    // without reconnecting, and the check is needed because calling an empty std::function throws.
    connect(_openButton, &MaterialButton::clicked, this, [this] {
        if (_onOpen)
            _onOpen();
    });

    _shortcutBox->setCornerRadius(8);
    auto* boxLayout = new QVBoxLayout(_shortcutBox);
    boxLayout->setContentsMargins(16, 8, 16, 8);
    boxLayout->addWidget(_shortcuts);
    _shortcuts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _invitation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    _column->addWidget(_disc);
    _column->addGap(24);
    _column->addWidget(_heading);
    _column->addGap(8);
    _column->addWidget(_invitation);
    _column->addGap(24);
    _column->addWidget(_openButton);
    _column->addGap(32);
    _column->addWidget(_shortcutBox);
    // Gives the parts a look before the owner's first rebuild. Until that call brings a callback,
    // a click on the button does nothing.
    rebuild({}, Theme::light());
}

void PdfEmptyState::rebuild(std::function<void()> onOpen, const Theme& theme)
{
    _onOpen = std::move(onOpen);

    _disc->setFill(theme.darkOrLight(0xFF282828, 0xFFFFFFFF));
    _badge->setInputs(kBadgeSize, theme.colors.primary(), QStringLiteral("PDF"));

    _heading->setTextStyle(theme.text.headlineSmall.withWeight(700), theme.fontFamily);
    _heading->setColor(theme.defaultTextColor());
    _invitation->setTextStyle(theme.text.bodyMedium, theme.fontFamily);
    _invitation->setColor(theme.darkOrLight(0xFFBDBDBD, 0xFF757575));

    _openButton->setTheme(theme);

    _shortcutBox->setFill(theme.darkOrLight(0xFF2C2C2E, 0xFFE5E5EA));
    // Size and weight are given; the rest follows the body text around it.
    const TextStyle body = theme.text.bodyMedium;
    TextStyle shortcutStyle = body.withSize(12).withWeight(500);
    // Keeps the body text's ratio of line height to size. A body of size 14 with line height 20
    // would give 12 * 20 / 14, about 17.
    shortcutStyle.lineHeight = 12 * body.lineHeight / body.size;
    _shortcuts->setTextStyle(shortcutStyle, theme.fontFamily);
    _shortcuts->setColor(theme.darkOrLight(0xFFBDBDBD, 0xFF616161));

    // The new text styles can change how much room the texts need, so the column is placed again
    // even though the widget's size is the same.
    _column->placeIn(rect());
}

QRect PdfEmptyState::_geometryOf(const QWidget* part) const
{
    // A part may sit deeper than the column, as the badge does in the disc, so its own position
    // would be relative to the wrong parent. mapTo requires `part` to be a descendant of this
    // widget.
    return QRect(part->mapTo(this, QPoint(0, 0)), part->size());
}

QRect PdfEmptyState::discGeometry() const
{
    return _geometryOf(_disc);
}

QRect PdfEmptyState::badgeGeometry() const
{
    return _geometryOf(_badge);
}

QRect PdfEmptyState::headingGeometry() const
{
    return _geometryOf(_heading);
}

QRect PdfEmptyState::invitationGeometry() const
{
    return _geometryOf(_invitation);
}

QRect PdfEmptyState::shortcutBoxGeometry() const
{
    return _geometryOf(_shortcutBox);
}

QRect PdfEmptyState::shortcutTextGeometry() const
{
    return _geometryOf(_shortcuts);
}

void PdfEmptyState::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _column->placeIn(rect());
}
