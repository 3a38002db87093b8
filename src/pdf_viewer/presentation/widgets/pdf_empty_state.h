#pragma once

#include "theme/theme.h"

#include <QWidget>
#include <functional>

class CentredColumn;
class MaterialButton;
class OrvalisIcon;
class SurfaceBox;
class TextLabel;

// Fills the body while no document is open: the badge on a disc, "Nenhum documento
// aberto", an invitation to drop or pick a file, the button that opens the file dialog,
// and a box listing the main shortcuts, all in one column centred in the body. The long
// texts wrap when the body is narrower than them.
class PdfEmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBadgeSize = 72;
    static constexpr int kDiscPadding = 32;

    explicit PdfEmptyState(QWidget* parent = nullptr);
    void rebuild(std::function<void()> onOpen, const Theme& theme);

    MaterialButton* openButton() const { return _openButton; }
    // Parts of the column in the empty state's coordinates.
    QRect discGeometry() const;
    QRect badgeGeometry() const;
    QRect headingGeometry() const;
    QRect invitationGeometry() const;
    QRect shortcutBoxGeometry() const;
    QRect shortcutTextGeometry() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect _geometryOf(const QWidget* part) const;

    std::function<void()> _onOpen;
    CentredColumn* _column;
    SurfaceBox* _disc;
    OrvalisIcon* _badge;
    TextLabel* _heading;
    TextLabel* _invitation;
    MaterialButton* _openButton;
    SurfaceBox* _shortcutBox;
    TextLabel* _shortcuts;
};
