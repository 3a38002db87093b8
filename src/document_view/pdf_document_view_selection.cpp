// The document view's page texts and its text selection: hit-testing, selecting, painting
// the selection, the selection menu and copying to the clipboard.
#include "document_view/pdf_document_view.h"

#include "document_view/page_text_geometry.h"
#include "document_view/selection_menu.h"
#include "theme/popup_menu.h"

#include <QAccessible>
#include <QPainter>
#include <limits>

void PdfDocumentView::setTheme(const Theme& theme)
{
    _theme = theme;
    const QColor selection = theme.selectionColor();
    // An invalid theme colour is replaced here, so _paintSelection can fill with _selectionColor
    // without checking it.
    _selectionColor = selection.isValid() ? selection : QColor::fromRgba(kFallbackSelectionColor);
    update();
}

// ---- Page texts ------------------------------------------------------------------------

const PdfPageText* PdfDocumentView::pageText(int pageIndex) const
{
    return _texts.text(pageIndex);
}

// Repeats what the pointer last asked for, since neither a drag nor the cursor can use a page
// whose text is not in yet. A selecting drag that has moved is extended to _lastPointer again,
// without waiting for another mouse move. With no drag running, only the cursor is refreshed, and
// only while the pointer is over the view.
void PdfDocumentView::_onPageTextArrived()
{
    if (_drag == Drag::Select && _pressMoved)
        _extendSelectionTo(_lastPointer);
    else if (underMouse() && _drag == Drag::None)
        _updateTextCursor(_lastPointer);
    update();
    QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&changed);
}

bool PdfDocumentView::isCopyAllowed() const
{
    return _texts.isCopyAllowed();
}

// Pairs each page in view whose text is there with the offset at which that text starts in
// visibleText(). Texts of 5 and 3 characters get the offsets 0 and 6. A page without a text takes
// up no offset, so later offsets shift once its text arrives. The separator in visibleText() has
// to stay one character long for the offsets to hold.
QList<QPair<int, int>> PdfDocumentView::visibleTextPages() const
{
    QList<QPair<int, int>> pages;
    if (!isLaidOut())
        return pages;
    const QRectF visible = _navigator.visibleArea();
    const QList<QRectF>& rects = _navigator.layout().pageRects();
    int offset = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const PdfPageText* text = pageText(i);
        if (!text || !rects[i].intersects(visible))
            continue;
        pages.append({i, offset});
        offset += static_cast<int>(text->text.size()) + 1;  // and the line break after it
    }
    return pages;
}

void PdfDocumentView::readVisibleTextNow()
{
    TextReadDemand demand;
    demand.assistiveToolAsked = true;
    _readPageTexts(demand);
}

QString PdfDocumentView::visibleText() const
{
    QStringList texts;
    // pageText() needs no null check here, because visibleTextPages() lists only pages that have
    // one.
    for (const auto& [pageIndex, offset] : visibleTextPages())
        texts.append(pageText(pageIndex)->text);
    return texts.join(QLatin1Char('\n'));
}

// ---- Hit-testing -----------------------------------------------------------------------

std::optional<int> PdfDocumentView::_pageAt(QPointF viewPosition, bool nearest) const
{
    if (!isLaidOut())
        return std::nullopt;
    return _navigator.layout().pageAt(_navigator.transform().toDocument(viewPosition), kTextHitSlop, nearest);
}

// Finds a character only where one is hit: no page, no text yet or no character there all give
// nullopt. Unlike _caretOrTextRequestAt, it does not ask for a missing text.
std::optional<TextCaret> PdfDocumentView::_characterUnder(QPointF viewPosition) const
{
    const std::optional<int> pageIndex = _pageAt(viewPosition, false);
    const PdfPageText* text = pageIndex ? pageText(*pageIndex) : nullptr;
    if (!text)
        return std::nullopt;
    // Makes the point relative to the page's top left corner, still in document units: (110, 250)
    // on a page at (10, 200) becomes (100, 50).
    const QPointF point =
        _navigator.transform().toDocument(viewPosition) - _navigator.layout().pageRect(*pageIndex).topLeft();
    const std::optional<int> index = ::characterAt(*text, point);
    if (!index)
        return std::nullopt;
    return TextCaret{*pageIndex, *index};
}

bool PdfDocumentView::hitsText(QPointF viewPosition) const
{
    return _characterUnder(viewPosition).has_value();
}

// Used while a selection is dragged, so it accepts the nearest page. If that page has no text yet,
// the text is asked for and nullopt returned; _onPageTextArrived then tries the same position
// again.
std::optional<TextCaret> PdfDocumentView::_caretOrTextRequestAt(QPointF viewPosition)
{
    const std::optional<int> pageIndex = _pageAt(viewPosition, true);
    if (!pageIndex)
        return std::nullopt;
    const PdfPageText* text = pageText(*pageIndex);
    if (!text) {
        TextReadDemand demand;
        demand.pointerPage = *pageIndex;
        _readPageTexts(demand);
        return std::nullopt;
    }
    const QPointF point =
        _navigator.transform().toDocument(viewPosition) - _navigator.layout().pageRect(*pageIndex).topLeft();
    return TextCaret{*pageIndex, ::caretAt(*text, point)};
}

void PdfDocumentView::_updateTextCursor(QPointF viewPosition)
{
    if (!isLaidOut()) {
        unsetCursor();
        return;
    }
    // Resting the pointer on a page is enough to ask for its text. Until that arrives, hitsText()
    // finds nothing and the I-beam does not show unless a selection is being dragged.
    if (const std::optional<int> pageIndex = _pageAt(viewPosition, false)) {
        TextReadDemand demand;
        demand.pointerPage = *pageIndex;
        _readPageTexts(demand);
    }
    if (_drag == Drag::Select || hitsText(viewPosition))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();  // the region's cursor shows through
}

// ---- Selecting -------------------------------------------------------------------------

void PdfDocumentView::_setSelection(const TextSelection& selection)
{
    // Moving the pointer within one caret position gives an equal selection, which needs no
    // repaint.
    if (selection == _selection)
        return;
    _selection = selection;
    update();
}

void PdfDocumentView::selectAll()
{
    if (!isLaidOut())
        return;
    _setSelection(TextSelection::everything());
    _readPageTexts(TextReadDemand());  // the selection shows on the pages in view
    _offerSelection();
}

void PdfDocumentView::clearSelection()
{
    _setSelection(TextSelection());
}

void PdfDocumentView::_extendSelectionTo(QPointF viewPosition)
{
    // The anchor stays put and only the other end moves. Without a caret the selection is left as
    // it was.
    if (const std::optional<TextCaret> caret = _caretOrTextRequestAt(viewPosition))
        _setSelection(TextSelection::between(_selectionAnchor, *caret));
}

void PdfDocumentView::_selectWordAt(QPointF viewPosition)
{
    const std::optional<TextCaret> hit = _characterUnder(viewPosition);
    if (!hit)
        return;
    // A hit implies that the page's text is there, so the pointer can be used unchecked. An empty
    // word range leaves the current selection alone.
    const auto [from, to] = wordAt(pageText(hit->pageIndex)->text, hit->index);
    if (from < to) {
        _setSelection(TextSelection::between({hit->pageIndex, from}, {hit->pageIndex, to}));
        _offerSelection();
    }
}

void PdfDocumentView::_paintSelection(QPainter& painter, int pageIndex, const QRectF& pageOnScreen) const
{
    if (_selection.isEmpty())
        return;
    const PdfPageText* text = pageText(pageIndex);
    if (!text)
        return;
    const auto [from, to] = _selection.rangeOnPage(pageIndex, static_cast<int>(text->text.size()));
    if (from >= to)
        return;
    const double zoom = _navigator.zoom();
    // The boxes are relative to the unzoomed page, so position and size are both scaled. At zoom
    // 2, with the page drawn at (100, 50), a box at (10, 20) of 30 by 5 is filled at (120, 90)
    // with 60 by 10.
    for (const QRectF& box : selectionRects(*text, from, to))
        painter.fillRect(QRectF(pageOnScreen.topLeft() + box.topLeft() * zoom, box.size() * zoom), _selectionColor);
}

void PdfDocumentView::_showSelectionMenu(QPointF viewPosition)
{
    const QList<PopupMenuEntry> entries =
        SelectionMenu::entries(isCopyAllowed(), !_selection.isEmpty(), _selection.isAll());
    if (entries.isEmpty())
        return;
    const QPointF inWindow = mapTo(window(), viewPosition.toPoint());
    // Becomes null if the view is destroyed before an entry is chosen, and the choice is then
    // ignored.
    QPointer<PdfDocumentView> self(this);
    PopupMenu::open(this, QRectF(inWindow, QSizeF(1, 1)), entries, PopupMenuLook(), _theme,
                    [self](const QString& value) {
                        if (!self)
                            return;
                        if (value == SelectionMenu::kCopy)
                            self->copySelection();
                        else if (value == SelectionMenu::kSelectAll)
                            self->selectAll();
                    });
}

// ---- Copying ---------------------------------------------------------------------------

void PdfDocumentView::copySelection()
{
    if (isLaidOut())
        _texts.copy(_selection);
}

// A selection just made is offered for a middle-click paste, as every program on X11 does.
void PdfDocumentView::_offerSelection()
{
    // Hands over _selection as it stands, so callers set the new selection first.
    _texts.offerAsSelection(_selection);
}
