/*
 * Presents the document view to accessibility services as one run of read-only text. Offsets count
 * through the visible pages' joined text, and the view's list of pages with their start offsets
 * turns them into a page and an index on it. Nothing is cached here, so an offset holds only until
 * scrolling changes which pages are visible.
 */
#include "document_view/document_view_accessible.h"

#include "document_view/pdf_document_view.h"

namespace {

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    // Returning null leaves the object to the other factories.
    if (className == QLatin1String("PdfDocumentView"))
        if (auto* view = qobject_cast<PdfDocumentView*>(object))
            return new DocumentViewAccessible(view);
    return nullptr;
}

}  // namespace

DocumentViewAccessible::DocumentViewAccessible(PdfDocumentView* view) : QAccessibleWidget(view, QAccessible::Document)
{}

void DocumentViewAccessible::registerFactory()
{
    // A function-local static is initialised once, so repeated calls install the factory a single
    // time.
    static const bool registered = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    Q_UNUSED(registered);
}

PdfDocumentView* DocumentViewAccessible::_view() const
{
    return static_cast<PdfDocumentView*>(widget());
}

void* DocumentViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The toolkit finds the text methods through this cast. The text interface is a second base
    // class, so its pointer has to be made by static_cast before it becomes a void pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString DocumentViewAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        _view()->readVisibleTextNow();  // the pages' texts come in later; their arrival is announced
        return _view()->visibleText();
    }
    return QAccessibleWidget::text(kind);
}

std::pair<int, int> DocumentViewAccessible::_selectedOffsets() const
{
    const TextSelection& selection = _view()->selection();
    int start = -1;
    int end = -1;
    // With pages starting at 0 and 101, a selection from index 90 of the first to index 10 of the
    // second gives 90 and 111. The start is set once and the end moves on with each selected page,
    // which relies on pages listed in rising order.
    for (const auto& [page, offset] : _view()->visibleTextPages()) {
        const int length = static_cast<int>(_view()->pageText(page)->text.size());
        const auto [from, to] = selection.rangeOnPage(page, length);
        if (from >= to)
            continue;
        if (start < 0)
            start = offset + from;
        end = offset + to;
    }
    return start < 0 ? std::pair{0, 0} : std::pair{start, end};
}

void DocumentViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const auto [start, end] = selectionIndex == 0 ? _selectedOffsets() : std::pair{0, 0};
    *startOffset = start;
    *endOffset = end;
}

int DocumentViewAccessible::selectionCount() const
{
    const auto [start, end] = _selectedOffsets();
    return start < end ? 1 : 0;
}

// The text is read-only and its selection follows the pointer; services cannot change it.
void DocumentViewAccessible::addSelection(int, int)
{}
void DocumentViewAccessible::removeSelection(int)
{}
void DocumentViewAccessible::setSelection(int, int, int)
{}

int DocumentViewAccessible::cursorPosition() const
{
    return 0;
}

void DocumentViewAccessible::setCursorPosition(int)
{}

QString DocumentViewAccessible::text(int startOffset, int endOffset) const
{
    _view()->readVisibleTextNow();
    const QString all = _view()->visibleText();
    // Out-of-range offsets are clamped: on ten characters, -1 and 50 become 0 and 10, while 8 and
    // 3 become 8 and 8, an empty string.
    startOffset = qBound(0, startOffset, int(all.size()));
    endOffset = qBound(startOffset, endOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int DocumentViewAccessible::characterCount() const
{
    _view()->readVisibleTextNow();
    return static_cast<int>(_view()->visibleText().size());
}

QRect DocumentViewAccessible::characterRect(int offset) const
{
    const auto pages = _view()->visibleTextPages();
    // Searched from the last page back, so the first start not above the offset belongs to the
    // right page. With starts 0 and 101, offset 105 is index 4 of the second page.
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        if (offset < it->second)
            continue;
        const PdfPageText* text = _view()->pageText(it->first);
        const int index = offset - it->second;
        // The line break between two pages has no box.
        if (index >= text->chars.size())
            return {};
        const ViewTransform& transform = _view()->navigator().transform();
        const QRectF page = _view()->navigator().layout().pageRect(it->first);
        const QRectF box = transform.toScreen(text->chars[index].box.translated(page.topLeft()));
        return QRect(_view()->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
    }
    return {};
}

int DocumentViewAccessible::offsetAtPoint(const QPoint& point) const
{
    // characterCount() reads the visible text before the first box is asked for. Empty boxes are
    // skipped, and the lowest matching offset wins.
    for (int offset = 0, count = characterCount(); offset < count; ++offset) {
        const QRect box = characterRect(offset);
        if (!box.isEmpty() && box.contains(point))
            return offset;
    }
    return -1;
}

void DocumentViewAccessible::scrollToSubstring(int, int)
{}

QString DocumentViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
