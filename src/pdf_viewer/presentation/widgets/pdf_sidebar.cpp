/*
 * Puts a page count header, a divider and the page list in one fixed-width column and connects
 * them to the owner. State comes in through rebuild, which passes the colours to the parts, the
 * row look to the delegate and the page numbers to the model. A choice goes out through the
 * callback as a page number counted from 1. The sidebar does not move the highlight itself on a
 * click; that takes another rebuild with the new current page.
 */
#include "pdf_viewer/presentation/widgets/pdf_sidebar.h"
#include "document_view/model/page_numbering.h"

#include "pdf_viewer/presentation/widgets/pdf_page_list.h"
#include "pdf_viewer/presentation/widgets/sized_text_style.h"
#include "theme/divider_line.h"
#include "theme/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kEdgeWidth = 1;

// Resolves the theme into plain colours and fonts once per rebuild, so the delegate needs no theme
// while painting.
PdfPageRowLook rowLook(const Theme& theme)
{
    PdfPageRowLook look;
    look.selectedSurface = theme.primaryContainerOrPrimary();
    look.selectedBadge = theme.colors.primary();
    look.badge = theme.darkOrLight(0xFF424242, 0xFFE0E0E0);
    look.selectedBadgeText = QColor::fromRgba(0xFFFFFFFF);
    look.badgeText = theme.darkOrLight(0xFFFFFFFF, 0xDD000000);
    look.title = theme.defaultTextColor();
    // A selected row's title takes the list's selected colour.
    look.selectedTitle = theme.colors.primary();
    look.stateLayer = theme.defaultTextColor();
    look.focusRing = FocusRing::of(theme);
    look.titleFont = theme.font(bodyTextOfSize(theme, 13, 400));
    look.selectedTitleFont = theme.font(bodyTextOfSize(theme, 13, 700));
    look.badgeFont = theme.font(bodyTextOfSize(theme, 11, 400));
    return look;
}

}  // namespace

// The delegate's constructor takes `_list`, so the class must declare `_list` before `_delegate`:
// members are initialised in declaration order, not in the order written here.
PdfSidebar::PdfSidebar(QWidget* parent)
    : QWidget(parent),
      _header(new TextLabel(this)),
      _divider(new DividerLine(Qt::Horizontal, -1, this)),
      _model(new PdfPageListModel(this)),
      _list(new PdfPageListView(this)),
      _delegate(new PdfPageRowDelegate(_list))
{
    setFixedWidth(kWidth);
    setAccessibleName(QStringLiteral("Páginas"));
    _header->setOverflow(TextLabel::Overflow::Elide);
    _header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _list->setModel(_model);
    // The view does not take ownership of a delegate set this way; this one is freed with the list
    // because the list is its parent.
    _list->setItemDelegate(_delegate);
    // Rows count from 0 and pages from 1, so row 0 reports page 1. The callback is read at click
    // time, so one connection serves all rebuilds.
    connect(_list, &PdfPageListView::rowClicked, this, [this](int row) {
        if (_onPageSelected)
            _onPageSelected(static_cast<qint64>(row) + 1);
    });

    auto* column = new QVBoxLayout(this);
    // The right edge line takes one pixel of the column's width.
    column->setContentsMargins(0, 0, kEdgeWidth, 0);
    column->setSpacing(0);
    auto* headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    headerBox->addWidget(_header);
    column->addLayout(headerBox);
    column->addWidget(_divider);
    // The stretch of 1 gives the list the height that the header and the divider leave over.
    column->addWidget(_list, 1);
    rebuild({}, {}, Theme::light());
}

void PdfSidebar::rebuild(const PdfSidebarInputs& inputs, std::function<void(qint64)> onPageSelected, const Theme& theme)
{
    _onPageSelected = std::move(onPageSelected);
    _background = theme.darkOrLight(0xFF252525, 0xFFF0F0F2);
    _edge = theme.darkOrLight(0xFF383838, 0xFFE0E0E0);

    _header->setText(QStringLiteral("Páginas (") + QString::number(inputs.pageCount) + QLatin1Char(')'));
    _header->setTextStyle(bodyTextOfSize(theme, 12, 700).withLetterSpacing(0.5), theme.fontFamily);
    _header->setColor(theme.defaultTextColor());
    _divider->setColor(theme.dividerColor());

    _delegate->setLook(rowLook(theme));
    _list->setScrollBarColors(withOpacity(theme.defaultTextColor(), 0.25), withOpacity(theme.defaultTextColor(), 0.45));
    // The model must be updated first, because selectCurrentRow reads the page count and current
    // page from it.
    _model->setPages(inputs.pageCount, inputs.currentPage);
    _list->selectCurrentRow();
    // A new look is not a model change, so the view would not repaint all its rows for it without
    // this call.
    _list->viewport()->update();
    update();
}

void PdfSidebar::setContentsVisible(bool visible)
{
    // Only the children are hidden; the sidebar keeps its width and still paints its background
    // and edge.
    _header->setVisible(visible);
    _divider->setVisible(visible);
    _list->setVisible(visible);
}

QRect PdfSidebar::rowGeometry(qint64 pageNumber) const
{
    if (pageNumber < 1 || pageNumber > _model->pageCount())
        return {};
    // The row's rectangle is relative to the list's viewport and shifts as the list scrolls, so
    // for a row scrolled out of view the result lies outside the visible list.
    const QRect row = _list->visualRect(_model->index(static_cast<int>(pageIndexOf(pageNumber))));
    return QRect(_list->viewport()->mapTo(this, row.topLeft()), row.size());
}

void PdfSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), _background);
    // Drawn over the background in the column's right margin, where no child covers it. In a
    // sidebar 240 wide it fills x = 239.
    painter.fillRect(QRect(width() - kEdgeWidth, 0, kEdgeWidth, height()), _edge);
}
