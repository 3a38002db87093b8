#pragma once

#include "theme/surface_box.h"
#include "theme/theme.h"

class IconButton;
class MaterialButton;
class ModalDialog;
class OrvalisIcon;
class QLayout;
class TextLabel;
class ThemeController;
class UrlOpener;

// The about card: the badge on a faint primary-container circle, "Orvalis Viewer", the
// version chip, a short description, the Orvalis platform membership, the maker's
// registration number, and the buttons "Fechar" and "Visitar Website". The close icon
// and "Fechar" ask to close the dialog; "Visitar Website" opens the maker's website and
// leaves the dialog open.
class PdfAboutDialog : public SurfaceBox {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 380;
    static constexpr qreal kPadding = 28;
    static constexpr qreal kBorderWidth = 1.5;
    static constexpr qreal kCornerRadius = 20;
    static constexpr qreal kBadgeSize = 72;
    static constexpr int kBadgePadding = 16;
    static constexpr int kButtonGap = 12;
    static constexpr QRgb kScrim = 0x66000000;  // black at 40 %

    static const QString kVersionText;
    static const QString kDescription;
    static const QString kEcosystemLine;
    static QString registrationLine();

    // The website button opens the maker's website through `urlOpener`, which outlives the card.
    explicit PdfAboutDialog(UrlOpener& urlOpener, QWidget* parent = nullptr);
    void rebuild(const Theme& theme);

    IconButton* closeButton() const { return _closeButton; }
    MaterialButton* dismissButton() const { return _dismissButton; }
    MaterialButton* websiteButton() const { return _websiteButton; }
    SurfaceBox* badgeCircle() const { return _badgeCircle; }
    OrvalisIcon* badge() const { return _badge; }
    SurfaceBox* versionChip() const { return _versionChip; }
    TextLabel* titleText() const { return _title; }
    TextLabel* versionText() const { return _version; }
    TextLabel* descriptionText() const { return _description; }
    TextLabel* memberText() const { return _member; }
    TextLabel* ecosystemText() const { return _ecosystem; }
    TextLabel* registrationText() const { return _registration; }
    QWidget* dividerLine() const { return _divider; }
    // The content area inside the padding and the border, in the card's coordinates.
    QRect contentRect() const;

    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _buildColumn();

    IconButton* _closeButton;
    SurfaceBox* _badgeCircle;
    OrvalisIcon* _badge;
    TextLabel* _title;
    SurfaceBox* _versionChip;
    TextLabel* _version;
    TextLabel* _description;
    QWidget* _divider;
    QWidget* _memberIcon;
    TextLabel* _member;
    TextLabel* _ecosystem;
    TextLabel* _registration;
    MaterialButton* _dismissButton;
    MaterialButton* _websiteButton;
    QColor _borderColor;
};

// Opens the about dialog over the window of `inWindow`, modal, over a black scrim at
// 40 %, and returns at once. The card follows the theme while it is open; its website button
// opens through `urlOpener`.
ModalDialog* showPdfAboutDialog(QWidget* inWindow, ThemeController& theme, UrlOpener& urlOpener);
