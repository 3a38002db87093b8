#pragma once

#include "theme/theme.h"

#include <QWidget>
#include <functional>

class DividerLine;
class PdfPageListModel;
class PdfPageListView;
class PdfPageRowDelegate;
class TextLabel;

struct PdfSidebarInputs {
    qint64 pageCount = 0;
    qint64 currentPage = 1;
};

// The page list at the left of the document region: a 220-wide column with the header
// "Páginas (N)", a divider and one row per page, the current page's row highlighted. A
// click on a row reports its page. The rows are painted only while in view, so a long
// document costs no more than a short one. Only the list's scroll position outlives a
// rebuild; the list never scrolls by itself.
class PdfSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeaderPadding = 12;

    explicit PdfSidebar(QWidget* parent = nullptr);
    void rebuild(const PdfSidebarInputs& inputs, std::function<void(qint64)> onPageSelected, const Theme& theme);

    // Hidden, the header and the list take no part in layout or painting, so the column is
    // only its surface and edge: text costs nothing until they are shown.
    void setContentsVisible(bool visible);

    TextLabel* header() const { return _header; }
    PdfPageListView* list() const { return _list; }
    PdfPageRowDelegate* rowDelegate() const { return _delegate; }
    // The row of `pageNumber` in the sidebar's coordinates (empty when there is no such row).
    QRect rowGeometry(qint64 pageNumber) const;
    QColor background() const { return _background; }
    QColor edgeColor() const { return _edge; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(qint64)> _onPageSelected;
    QColor _background;
    QColor _edge;
    TextLabel* _header;
    DividerLine* _divider;
    PdfPageListModel* _model;
    PdfPageListView* _list;
    PdfPageRowDelegate* _delegate;
};
