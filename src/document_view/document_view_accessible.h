#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class PdfDocumentView;

// What accessibility services see of the document view: a document whose text is the text of
// the pages in view (pages apart by a line break), with the view's selection where it falls
// on those pages.
class DocumentViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DocumentViewAccessible(PdfDocumentView* view);

    // Lets the accessibility framework make one of these for every document view. The toolkit
    // builds a widget's interface the first time anything about it is published (its name, for
    // one) and keeps it for the widget's life: a view named before this ran would stay a plain
    // widget without text. The application runs it before it builds its window.
    static void registerFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    PdfDocumentView* _view() const;
    // The selection's part of the text, as [start, end); start == end when none shows.
    std::pair<int, int> _selectedOffsets() const;
};
