#pragma once

#include "pdf_viewer/presentation/widgets/pdf_toolbar_inputs.h"
#include "theme/theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DividerLine;
class IconButton;
class MaterialButton;
class PageNumberField;
class PdfToolbarTitle;
class PopupMenu;
class SurfaceBox;
class TextLabel;

// The bar across the top of the window, left to right: sidebar button, "Abrir PDF", the
// title area (badge and file name) filling the width left over, then, while a document is
// open, centre and hand buttons, zoom out, the zoom percentage, zoom in, the page field
// and the page count, and last the options menu button. In a bar too narrow for all of
// them the title elides first, then those document elements give way from the title
// outwards, so the options button stays on screen. Keeps nothing of its own: every
// rebuild hands it the current values and the callbacks to run, and the page field starts
// again from the current page.
class PdfToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kSidePadding = 16;

    // The bar's colour in `theme`.
    static QColor backgroundFor(const Theme& theme);

    explicit PdfToolbar(QWidget* parent = nullptr);
    void rebuild(const PdfToolbarInputs& inputs, const PdfToolbarCallbacks& callbacks, const Theme& theme);

    // Opens the options menu below the menu button, as a click on it does.
    PopupMenu* openOptionsMenu();

    IconButton* sidebarButton() const { return _sidebarButton; }
    MaterialButton* openButton() const { return _openButton; }
    PdfToolbarTitle* titleArea() const { return _title; }
    IconButton* centreButton() const { return _centreButton; }
    IconButton* handButton() const { return _handButton; }
    IconButton* zoomOutButton() const { return _zoomOutButton; }
    SurfaceBox* zoomBox() const { return _zoomBox; }
    TextLabel* zoomText() const { return _zoomText; }
    IconButton* zoomInButton() const { return _zoomInButton; }
    PageNumberField* pageField() const { return _pageField; }
    TextLabel* pageCountText() const { return _pageCount; }
    IconButton* menuButton() const { return _menuButton; }
    QList<DividerLine*> dividers() const { return _dividers; }
    QColor background() const { return _background; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One place in the row: a widget, or empty space of a fixed width.
    struct Slot {
        QWidget* widget = nullptr;
        int gap = 0;
    };

    void _buildChildren();
    void _applyTheme(const Theme& theme);
    static int _widthOf(const QList<Slot>& part);
    QList<QList<Slot>> _documentGroups() const;
    QList<Slot> _rowSlots() const;
    void _showOnly(const QList<Slot>& row);
    void _layOutRow();
    void _submitPageField();

    PdfToolbarInputs _inputs;
    PdfToolbarCallbacks _callbacks;
    Theme _theme;
    QColor _background;

    IconButton* _sidebarButton = nullptr;
    MaterialButton* _openButton = nullptr;
    PdfToolbarTitle* _title = nullptr;
    IconButton* _centreButton = nullptr;
    IconButton* _handButton = nullptr;
    IconButton* _zoomOutButton = nullptr;
    SurfaceBox* _zoomBox = nullptr;
    TextLabel* _zoomText = nullptr;
    IconButton* _zoomInButton = nullptr;
    PageNumberField* _pageField = nullptr;
    TextLabel* _pageCount = nullptr;
    IconButton* _menuButton = nullptr;
    QList<DividerLine*> _dividers;
    QPointer<PopupMenu> _menu;
};
