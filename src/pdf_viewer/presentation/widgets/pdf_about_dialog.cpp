/*
 * Builds the about card and shows it over a window as a modal dialog. The constructor creates the
 * widgets and wires the buttons, then arranges them in one column; every colour and most text
 * styles are applied separately by rebuild, which can run again on the same widgets whenever the
 * theme changes. The card does not close itself: it emits closeRequested, and showPdfAboutDialog
 * connects that to the modal dialog around it. That function also decides who owns the card,
 * depending on whether the dialog could be opened.
 */
#include "pdf_viewer/presentation/widgets/pdf_about_dialog.h"

#include "build_settings/build_config.h"
#include "pdf_viewer/presentation/widgets/sized_text_style.h"
#include "platform/website_launcher.h"
#include "theme/icon_button.h"
#include "theme/material_button.h"
#include "theme/material_icon.h"
#include "theme/modal_dialog.h"
#include "theme/text_label.h"
#include "theme/theme_controller.h"
#include "widgets/orvalis_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr qreal kCloseIconSize = 18;
// The 18-pixel icon plus 4 on each side makes a 26-pixel square to click.
constexpr int kCloseTarget = 18 + 2 * 4;
constexpr qreal kCloseSplashRadius = 12;
constexpr qreal kMemberIconSize = 16;
constexpr int kDividerBand = 24;
constexpr qreal kLooseLineHeight = 1.4;

// One Material icon shown at a fixed size, without any interaction.
class IconView : public QWidget {
public:
    IconView(const QString& name, qreal size, QWidget* parent = nullptr) : QWidget(parent), _name(name), _size(size)
    {
        // Rounded up so that a fractional size still fits: 16 stays 16, while 16.5 would need a
        // 17-pixel widget or lose its last edge.
        const int side = static_cast<int>(std::ceil(size));
        setFixedSize(side, side);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setColor(const QColor& color)
    {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        MaterialIcon::paint(painter, QRectF(0, 0, _size, _size), _name, _color);
    }

private:
    QString _name;
    qreal _size;
    QColor _color;
};

// A horizontal line across the full width, centred in a band of fixed height.
class DividerBand : public QWidget {
public:
    explicit DividerBand(int height, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setColor(const QColor& color)
    {
        _color = color;
        update();
    }

protected:
    // Integer division puts the line in row 12 of a 24-pixel band, with 12 rows above it and 11
    // below.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(0, height() / 2, width(), 1), _color); }

private:
    QColor _color;
};

// The label comes back without a parent, so the caller has to put it into a layout that gives it
// one.
TextLabel* centredText(const QString& text)
{
    auto* label = new TextLabel(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The border's width counts as padding too, so the content sits 29.5 in from each edge;
// a widget edge cannot lie on half a pixel, so the left and top get 29 and the others 30.
QMargins contentMargins()
{
    const qreal inset = PdfAboutDialog::kPadding + PdfAboutDialog::kBorderWidth;
    return QMargins(static_cast<int>(std::floor(inset)), static_cast<int>(std::floor(inset)),
                    static_cast<int>(std::ceil(inset)), static_cast<int>(std::ceil(inset)));
}

}  // namespace

const QString PdfAboutDialog::kVersionText = QStringLiteral("v1.0.0 Stable");
const QString PdfAboutDialog::kDescription =
    QStringLiteral("Um visualizador de PDF nativo de alta performance para macOS. Oferece Modo Mão 2D, zoom suave e "
                   "navegação por miniaturas.");
const QString PdfAboutDialog::kEcosystemLine =
    QStringLiteral("Este aplicativo faz parte do ecossistema Orvalis da Tavrinor.");

QString PdfAboutDialog::registrationLine()
{
    return QStringLiteral("CNPJ: ") + QString::fromUtf8(build_config::kCnpj);
}

// The child widgets are made without a parent here. They get one when the badge, chip and column
// layouts take them in, so a widget added to this list must also be added to a layout or nothing
// will own or show it. `urlOpener` is kept by reference in the website button's handler and has to
// outlive the card.
PdfAboutDialog::PdfAboutDialog(UrlOpener& urlOpener, QWidget* parent)
    : SurfaceBox(parent),
      _closeButton(new IconButton),
      _badgeCircle(new SurfaceBox),
      _badge(new OrvalisIcon(kBadgeSize, QColor::fromRgba(0xFFFFFFFF), QStringLiteral("PDF"))),
      _title(centredText(QStringLiteral("Orvalis Viewer"))),
      _versionChip(new SurfaceBox),
      _version(new TextLabel(kVersionText)),
      _description(centredText(kDescription)),
      _divider(new DividerBand(kDividerBand)),
      _memberIcon(new IconView(QStringLiteral("verified_user"), kMemberIconSize)),
      _member(new TextLabel(QStringLiteral("Orvalis Platform Member"))),
      _ecosystem(centredText(kEcosystemLine)),
      _registration(centredText(registrationLine())),
      _dismissButton(new MaterialButton(ButtonVariant::Outlined, QStringLiteral("Fechar"))),
      _websiteButton(new MaterialButton(ButtonVariant::Filled, QStringLiteral("Visitar Website")))
{
    setObjectName(QStringLiteral("aboutDialog"));
    setAccessibleName(QStringLiteral("Sobre o Orvalis Viewer"));
    setCornerRadius(kCornerRadius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    _closeButton->setIconName(QStringLiteral("close"));
    _closeButton->setIconSize(kCloseIconSize);
    _closeButton->setTargetSize(QSize(kCloseTarget, kCloseTarget));
    _closeButton->setStateLayerRadius(kCloseSplashRadius);
    _closeButton->setAccessibleName(QStringLiteral("Fechar"));
    connect(_closeButton, &IconButton::clicked, this, &PdfAboutDialog::closeRequested);
    connect(_dismissButton, &MaterialButton::clicked, this, &PdfAboutDialog::closeRequested);
    // Only opens the site: the card stays up, and the result of the launch is not waited for.
    connect(_websiteButton, &MaterialButton::clicked, this,
            [&urlOpener] { launchWebsite(urlOpener, makerWebsiteAddress()); });

    _badgeCircle->setShape(SurfaceBox::Shape::Circle);
    auto* circleLayout = new QVBoxLayout(_badgeCircle);
    circleLayout->setContentsMargins(kBadgePadding, kBadgePadding, kBadgePadding, kBadgePadding);
    circleLayout->addWidget(_badge);

    _versionChip->setCornerRadius(12);
    auto* chipLayout = new QVBoxLayout(_versionChip);
    chipLayout->setContentsMargins(10, 2, 10, 2);
    chipLayout->addWidget(_version);
    _version->setOverflow(TextLabel::Overflow::Clip);

    _member->setOverflow(TextLabel::Overflow::Clip);
    // Ignoring the labels' own widths lets the equal stretch factors in the button row split it
    // into two halves, although one label is much longer than the other.
    for (MaterialButton* button : {_dismissButton, _websiteButton})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The column comes first, as rebuild invalidates the layout it installs. The light theme is
    // just a starting look, so that the card has styles and a usable size before a caller passes
    // the current theme.
    _buildColumn();
    rebuild(Theme::light());
}

// Automatic spacing is off, so each vertical gap is an explicit addSpacing; a row that is added or
// removed needs its gap handled with it.
void PdfAboutDialog::_buildColumn()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(contentMargins());
    column->setSpacing(0);
    column->addWidget(_closeButton, 0, Qt::AlignRight);
    column->addSpacing(8);
    column->addWidget(_badgeCircle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(_title);
    column->addSpacing(4);
    column->addWidget(_versionChip, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(_description);
    column->addSpacing(16);
    column->addWidget(_divider);

    auto* memberRow = new QHBoxLayout;
    memberRow->setSpacing(0);
    // Equal stretches before and after keep the icon and its text together in the middle of the
    // row.
    memberRow->addStretch(1);
    memberRow->addWidget(_memberIcon, 0, Qt::AlignVCenter);
    memberRow->addSpacing(8);
    memberRow->addWidget(_member, 0, Qt::AlignVCenter);
    memberRow->addStretch(1);
    column->addLayout(memberRow);

    column->addSpacing(8);
    column->addWidget(_ecosystem);
    column->addSpacing(4);
    column->addWidget(_registration);
    column->addSpacing(24);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(kButtonGap);
    buttonRow->addWidget(_dismissButton, 1);
    buttonRow->addWidget(_websiteButton, 1);
    column->addLayout(buttonRow);
}

// Sets all that depends on the theme and creates no widgets, so it can be called any number of
// times. A themed colour set elsewhere would go stale at the next theme change.
void PdfAboutDialog::rebuild(const Theme& theme)
{
    const QString& family = theme.fontFamily;
    setFill(theme.darkOrLight(0xFF282828, 0xFFFFFFFF));
    // Kept in a field as well as passed to setBorder, because paintEvent draws the border itself
    // from this colour.
    _borderColor = theme.darkOrLight(0xFF3C3C3C, 0xFFE5E5EA);
    setBorder(_borderColor, kBorderWidth);
    // Opacity runs in a straight line from 0.15 at darkness 0 to 0.5 at darkness 1. A darkness of
    // 0.5 gives 0.325, an alpha of 83 out of 255.
    const double shadowOpacity = 0.15 + (0.5 - 0.15) * theme.darkness;
    setShadows({BoxShadow{QColor(0, 0, 0, qRound(shadowOpacity * 255)), QPointF(0, 10), 30, 0}});

    _closeButton->setTheme(theme);
    _closeButton->setIconColor(theme.darkOrLight(0xFF9E9E9E, 0xFF757575));

    _badgeCircle->setFill(withOpacity(theme.primaryContainerOrPrimary(), 0.1));

    _title->setTextStyle(theme.text.titleLarge.withWeight(800).withSize(22).withLetterSpacing(0.5), family);
    _title->setColor(theme.defaultTextColor());

    _versionChip->setFill(theme.darkOrLight(0xFF383838, 0xFFE5E5EA));
    _version->setTextStyle(bodyTextOfSize(theme, 11, 600), family);
    _version->setColor(theme.darkOrLight(0xFFE0E0E0, 0xFF616161));

    TextStyle description = theme.text.bodyMedium;
    // Line heights are in pixels, not factors: a text size of 14 would give 14 × 1.4 = 19.6.
    description.lineHeight = description.size * kLooseLineHeight;
    _description->setTextStyle(description, family);
    _description->setColor(theme.darkOrLight(0xFFBDBDBD, 0xFF757575));

    // The cast relies on the constructor having made `_divider` a DividerBand; the same goes for
    // `_memberIcon` and IconView below. Change the type there and here together.
    static_cast<DividerBand*>(_divider)->setColor(theme.dividerColor());

    static_cast<IconView*>(_memberIcon)->setColor(theme.colors.primary());
    _member->setTextStyle(bodyTextOfSize(theme, 12, 700), family);
    _member->setColor(theme.defaultTextColor());

    TextStyle ecosystem = bodyTextOfSize(theme, 11);
    ecosystem.lineHeight = 11 * kLooseLineHeight;
    _ecosystem->setTextStyle(ecosystem, family);
    _ecosystem->setColor(QColor::fromRgba(0xFF9E9E9E));

    QFont mono;
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(10);
    _registration->setFont(mono);
    // The font is set directly instead of through a text style, so the line height has to be given
    // too; it is the body text's for the same size of 10.
    _registration->setLineHeight(bodyTextOfSize(theme, 10).lineHeight);
    _registration->setColor(theme.darkOrLight(0xFF757575, 0xFFBDBDBD));

    TextStyle buttonLabel = theme.text.labelLarge.withSize(13);
    // Scales the line height with the text, keeping the label style's own ratio: a style of size
    // 14 and line height 20 would give 13 × 20 / 14, about 18.6. Both buttons start from this
    // label, so their heights agree.
    buttonLabel.lineHeight = 13 * theme.text.labelLarge.lineHeight / theme.text.labelLarge.size;

    ButtonLook dismiss;
    dismiss.padding = QMarginsF(0, 12, 0, 12);
    dismiss.cornerRadius = 8;
    dismiss.outline = theme.darkOrLight(0xFF484848, 0xFFD0D0D0);
    dismiss.outlineWidth = 1;
    // The light colour is black at alpha 0xDD, 221 of 255, so a little of the card shows through
    // the label.
    dismiss.content = theme.darkOrLight(0xFFFFFFFF, 0xDD000000);
    dismiss.label = buttonLabel;
    _dismissButton->setTheme(theme);
    _dismissButton->setLook(dismiss);

    ButtonLook website;
    website.padding = QMarginsF(0, 12, 0, 12);
    website.cornerRadius = 8;
    website.fill = theme.colors.primary();
    website.content = QColor::fromRgba(0xFFFFFFFF);
    website.overlay = QColor::fromRgba(0xFFFFFFFF);
    website.label = buttonLabel.withWeight(600);
    website.withElevation(0);
    _websiteButton->setTheme(theme);
    _websiteButton->setLook(website);

    // New fonts and line heights can change how tall the rows are, so the layout's cached sizes
    // are dropped and the parent is told to ask for the size again.
    if (layout())
        layout()->invalidate();
    updateGeometry();
}

void PdfAboutDialog::paintEvent(QPaintEvent*)
{
    // The opaque fill is laid over a border-coloured card rather than beside a border
    // ring, so the pixel the border half covers mixes border and fill only, with nothing
    // of the scrim showing through the seam.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF outer(rect());
    // The radius is held to half the shorter side, so a very small card gets round ends instead of
    // overlapping corners.
    const qreal radius = qMin(kCornerRadius, qMin(outer.width(), outer.height()) / 2);
    painter.setBrush(_borderColor);
    painter.drawRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    // Taking the border's width off the radius gives both outlines the same corner centres and the
    // border an even thickness round the bend; the floor of 0 covers a radius smaller than the
    // border.
    const qreal innerRadius = qMax<qreal>(0, radius - kBorderWidth);
    painter.setBrush(fill());
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
}

// Uses the same margins as the column, so this is the area in which the rows are laid out.
QRect PdfAboutDialog::contentRect() const
{
    return rect().marginsRemoved(contentMargins());
}

// The width is fixed and the height is worked out from it, so a change of text style makes the
// card taller or shorter but not wider.
QSize PdfAboutDialog::sizeHint() const
{
    return QSize(kCardWidth, heightForWidth(kCardWidth));
}

// Returns null when the dialog cannot be opened.
ModalDialog* showPdfAboutDialog(QWidget* inWindow, ThemeController& theme, UrlOpener& urlOpener)
{
    auto* card = new PdfAboutDialog(urlOpener);
    // Done before opening, so that the dialog receives a card already styled and sized for the
    // current theme, not the constructor's light one.
    card->rebuild(theme.current());
    ModalDialog* dialog = ModalDialog::open(inWindow, card, QColor::fromRgba(PdfAboutDialog::kScrim));
    if (!dialog) {
        // Without a dialog nothing has taken the card over, and it has no parent, so it is deleted
        // here.
        delete card;
        return nullptr;
    }
    QObject::connect(card, &PdfAboutDialog::closeRequested, dialog, &ModalDialog::close);
    // With the card as context object, the connection ends when the card is destroyed, and a later
    // theme change cannot call into a deleted card.
    QObject::connect(&theme, &ThemeController::themeChanged, card, [card, &theme] { card->rebuild(theme.current()); });
    return dialog;
}
