/*
 * Paints a translucent veil and centres a column with the badge and two lines of text on it. The
 * constructor builds the child widgets once; rebuild restyles them for a theme, and both rebuild
 * and a resize place the column anew. The veil's colour is worked out from the stored theme at
 * each paint.
 */
#include "pdf_viewer/presentation/pages/drop_overlay.h"

#include "theme/accessible_role.h"
#include "theme/centred_column.h"
#include "theme/surface_box.h"
#include "theme/text_label.h"
#include "widgets/orvalis_icon.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Room around the column for the badge's tag and shadow.
constexpr int kColumnRoom = 24;
}  // namespace

DropOverlay::DropOverlay(QWidget* parent)
    : QWidget(parent),
      _column(new CentredColumn(kColumnRoom, this)),
      _disc(new SurfaceBox),
      _badge(new OrvalisIcon(kBadgeSize, QColor(), QStringLiteral("PDF"))),
      _title(new TextLabel(QStringLiteral("Solte o arquivo PDF aqui"))),
      _subtitle(new TextLabel(QStringLiteral("O documento será aberto imediatamente no Orvalis Viewer")))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(QStringLiteral("Solte o arquivo PDF aqui"));

    _disc->setShape(SurfaceBox::Shape::Circle);
    auto* discLayout = new QVBoxLayout(_disc);
    discLayout->setContentsMargins(kDiscPadding, kDiscPadding, kDiscPadding, kDiscPadding);
    discLayout->addWidget(_badge);

    _column->addWidget(_disc);
    _column->addGap(16);
    _column->addWidget(_title);
    _column->addGap(8);
    _column->addWidget(_subtitle);
    // Styles the children with the default theme, so the overlay has colours and fonts before its
    // owner passes a real theme.
    rebuild(_theme);
}

void DropOverlay::rebuild(const Theme& theme)
{
    // Kept because paintEvent needs the theme later, through veilColor().
    _theme = theme;
    _disc->setFill(theme.primaryContainerOrPrimary());
    _badge->setInputs(kBadgeSize, theme.colors.primary(), QStringLiteral("PDF"));
    _title->setTextStyle(theme.text.headlineSmall.withWeight(700), theme.fontFamily);
    _title->setColor(theme.defaultTextColor());
    _subtitle->setTextStyle(theme.text.bodyMedium, theme.fontFamily);
    _subtitle->setColor(withOpacity(theme.defaultTextColor(), 0.7));
    // Placed after the text styles are set, since a new font can change how much room the column
    // needs.
    _column->placeIn(rect());
    update();
}

QColor DropOverlay::veilColor() const
{
    return withOpacity(_theme.darkOrLight(0xFF000000, 0xFFFFFFFF), kVeilOpacity);
}

QRect DropOverlay::discGeometry() const
{
    // pos() is relative to the disc's parent, so mapping it from the column holds only while the
    // disc is the column's direct child.
    return QRect(_column->mapTo(this, _disc->pos()), _disc->size());
}

QRect DropOverlay::badgeGeometry() const
{
    // The badge sits deeper, inside the disc, so its own origin is mapped up through all its
    // parents.
    return QRect(_badge->mapTo(this, QPoint(0, 0)), _badge->size());
}

void DropOverlay::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement. Child widgets paint after their parent, so
    // the column appears on top of the veil.
    QPainter(this).fillRect(rect(), veilColor());
}

void DropOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _column->placeIn(rect());
}
