/*
 * Turns accessibility snapshots and window pixels into the texts, page numbers and rectangles that
 * tests compare. The tree readers answer empty, null or false when the part they look for is not
 * there. writeMarkedDocument() and topPageMark() belong together: one paints N red squares on page
 * N, the other counts them on the screen, so the squares' colour and the red thresholds must
 * change together. The pixel readers work in window coordinates, while node extents are in screen
 * coordinates and need the window's origin taken off.
 */
#include "viewer_screen.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace viewer {

namespace {

// In points from the page's top-left corner, as the writer runs at 72 dots per inch. Squares of 12
// at a step of 20 leave gaps of 8, which keep them countable when the page is scaled down.
constexpr qreal kMarkSide = 12;
constexpr qreal kMarkStep = 20;
constexpr qreal kMarkTop = 30;
constexpr qreal kFirstLineTop = 70;
constexpr qreal kLineHeight = 20;

// Gives the first match, or null when the ancestor or the match is missing. The caller must keep
// the snapshot as long as it uses the pointer.
const AccessibleNode* below(const AccessibilitySnapshot& tree, const QString& ancestorName,
                            const AccessibilitySnapshot::Match& match)
{
    const AccessibleNode* ancestor = tree.named(ancestorName);
    if (!ancestor)
        return nullptr;
    const QList<const AccessibleNode*> found = tree.all(match, ancestor);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QString nameBelowToolbar(const AccessibilitySnapshot& tree, const QRegularExpression& pattern)
{
    const AccessibleNode* node = below(tree, kToolbar, [&](const AccessibleNode& candidate) {
        return candidate.role == QLatin1String("label") && pattern.match(candidate.name).hasMatch();
    });
    return node ? node->name : QString();
}

bool isMarkRed(QRgb pixel)
{
    // Pixels where a square's edge blends into the white page fail this: half red and half white
    // is about (255, 128, 128), well above the limit of 70.
    return qRed(pixel) > 200 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

bool isPageWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

}  // namespace

QString zoomText(const AccessibilitySnapshot& tree)
{
    // The anchors demand the whole name, so "160%" fits and "Zoom 160%" does not. The optional
    // minus lets a negative value be reported instead of passing for a missing one.
    static const QRegularExpression percentage(QStringLiteral("^-?\\d+%$"));
    return nameBelowToolbar(tree, percentage);
}

QString pageCountText(const AccessibilitySnapshot& tree)
{
    static const QRegularExpression count(QStringLiteral("^/ -?\\d+$"));
    return nameBelowToolbar(tree, count);
}

QString title(const AccessibilitySnapshot& tree)
{
    // The title is the toolbar's one named area that is neither a control nor a label.
    const AccessibleNode* node = below(tree, kToolbar, [](const AccessibleNode& candidate) {
        return candidate.role == QLatin1String("filler") && !candidate.name.isEmpty();
    });
    return node ? node->name : QString();
}

QStringList sidebarRows(const AccessibilitySnapshot& tree)
{
    QStringList rows;
    const AccessibleNode* sidebar = tree.named(kSidebar);
    if (!sidebar)
        return rows;
    for (const AccessibleNode& node : tree.nodes) {
        if (node.role == QLatin1String("list item") && tree.isBelow(node, *sidebar))
            rows << node.name;
    }
    return rows;
}

const AccessibleNode* sidebarRow(const AccessibilitySnapshot& tree, int page)
{
    return below(tree, kSidebar, [page](const AccessibleNode& node) {
        return node.role == QLatin1String("list item") && node.name == QStringLiteral("Página %1").arg(page);
    });
}

const AccessibleNode* focused(const AccessibilitySnapshot& tree)
{
    return tree.find([](const AccessibleNode& node) { return node.focused; });
}

bool documentHasFocus(const AccessibilitySnapshot& tree)
{
    // Both tests are on one node, because focused() gives just the first node with the focus,
    // which may be another one.
    return tree.find([](const AccessibleNode& node) { return node.focused && node.name == kDocument; }) != nullptr;
}

bool sidebarHasFocus(const AccessibilitySnapshot& tree)
{
    const AccessibleNode* sidebar = tree.named(kSidebar);
    return sidebar && !tree.all([](const AccessibleNode& node) { return node.focused; }, sidebar).isEmpty();
}

QList<int> selectedSidebarRows(const AccessibilitySnapshot& tree)
{
    QList<int> pages;
    const AccessibleNode* sidebar = tree.named(kSidebar);
    if (!sidebar)
        return pages;
    static const QRegularExpression rowName(QStringLiteral("^Página (\\d+)$"));
    for (const AccessibleNode& node : tree.nodes) {
        // The number comes from the name: "Página 12" gives 12. List items whose names do not fit
        // the pattern are left out.
        const QRegularExpressionMatch match = rowName.match(node.name);
        if (node.role == QLatin1String("list item") && node.selected && match.hasMatch()
            && tree.isBelow(node, *sidebar))
            pages << match.captured(1).toInt();
    }
    return pages;
}

QStringList menuEntries(const AccessibilitySnapshot& tree)
{
    QStringList entries;
    for (const AccessibleNode* node :
         tree.all([](const AccessibleNode& candidate) { return candidate.role == QLatin1String("menu item"); }))
        entries << node->name;
    return entries;
}

const AccessibleNode* menuEntry(const AccessibilitySnapshot& tree, const QString& label)
{
    return tree.named(label, QStringLiteral("menu item"));
}

bool isShown(const AccessibilitySnapshot& tree, const QString& name)
{
    return tree.named(name) != nullptr;
}

QRect documentRect(const AccessibilitySnapshot& tree, const QRect& window)
{
    const AccessibleNode* toolbar = tree.named(kToolbar);
    const AccessibleNode* sidebar = tree.named(kSidebar);
    // QRect's bottom() and right() are the last pixels inside. A toolbar 48 high at y 0 has its
    // bottom at 47 and the divider at 48, so the document starts at 49.
    const int top = toolbar ? toolbar->extents.bottom() + 2 : window.top();  // below the 1-pixel divider
    const int left = sidebar ? sidebar->extents.right() + 1 : window.left();
    return QRect(QPoint(left, top), window.bottomRight());
}

QString writeMarkedDocument(const QString& path, int pageCount, const QStringList& extraLines)
{
    QPdfWriter writer(path);
    // Set before the painter begins: at 72 dots per inch without margins, one painter unit is one
    // point and (0, 0) is the paper's corner.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    for (int page = 1; page <= pageCount; ++page) {
        if (page > 1)
            writer.newPage();
        // Page 3 gets squares at x 40, 60 and 80. Up to 28 fit on the 595 points of width, the
        // last one ending at 592.
        for (int mark = 0; mark < page; ++mark)
            painter.fillRect(QRectF(40 + mark * kMarkStep, kMarkTop, kMarkSide, kMarkSide), QColor(255, 0, 0));
        painter.setPen(Qt::black);
        const QStringList lines = QStringList{QStringLiteral("Page %1").arg(page)} + extraLines;
        for (int line = 0; line < lines.size(); ++line)
            painter.drawText(QRectF(40, kFirstLineTop + line * kLineHeight, 515, kLineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, lines[line]);
    }
    // end() fails when the painter never became active, as with a path that cannot be written; the
    // empty string reports that.
    return painter.end() ? path : QString();
}

std::optional<int> topPageMark(const QImage& window, const QRect& region)
{
    const QRect area = region.intersected(window.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int firstRed = -1;
        for (int x = area.left(); x <= area.right() && firstRed < 0; ++x) {
            if (isMarkRed(window.pixel(x, y)))
                firstRed = x;
        }
        if (firstRed < 0)
            continue;
        // Count the squares along a row through their middle, a few pixels lower, where
        // the edges' blending no longer matters.
        int middle = y;
        // Goes down one pixel in from the square's left edge. A square on rows 100 to 111 gives y
        // 100, middle 111 and row 105.
        while (middle + 1 <= area.bottom() && isMarkRed(window.pixel(firstRed + 1, middle + 1)))
            ++middle;
        const int row = (y + middle) / 2;
        int squares = 0;
        bool inside = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool red = isMarkRed(window.pixel(x, row));
            // Counts the changes from not red to red, so the width of a square does not matter.
            if (red && !inside)
                ++squares;
            inside = red;
        }
        return squares;
    }
    return std::nullopt;
}

int pageWidthOnRow(const QImage& window, const QRect& region, int y)
{
    const QRect area = region.intersected(window.rect());
    int widest = 0;
    int run = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        // A pixel that is not white, such as text, starts the run again: 300 white, 10 black and
        // 285 white give 300. Choose a row free of text and squares.
        run = isPageWhite(window.pixel(x, y)) ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

QList<int> highlightedSidebarRows(const QImage& window, const AccessibilitySnapshot& tree, const QRect& screenWindow)
{
    const AccessibleNode* sidebar = tree.named(kSidebar);
    if (!sidebar)
        return {};
    std::map<QRgb, int> counts;
    QList<std::pair<int, QRgb>> samples;
    for (const AccessibleNode& node : tree.nodes) {
        if (node.role != QLatin1String("list item") || !node.showing || !tree.isBelow(node, *sidebar))
            continue;
        // Near the row's right end, where neither badge nor title is drawn.
        const QPoint point = QPoint(node.extents.right() - 8, node.extents.center().y()) - screenWindow.topLeft();
        if (!window.rect().contains(point))
            continue;
        const QRgb colour = window.pixel(point);
        samples << std::pair{node.name.section(QLatin1Char(' '), 1).toInt(), colour};
        ++counts[colour];
    }
    if (samples.isEmpty())
        return {};
    // The commonest colour counts as the plain background, so highlighted rows must be the
    // minority. The samples must not be empty here, as max_element would then return end().
    const QRgb plain = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    QList<int> highlighted;
    for (const auto& [page, colour] : samples) {
        if (!near(QColor(colour), QColor(plain), 6))
            highlighted << page;
    }
    return highlighted;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    // Each channel is weighted by the alpha of the top colour: 200 at 0.25 over 100 gives 50 + 75
    // = 125. The lower colour counts as opaque.
    auto mix = [a](int upper, int lower) { return qRound(upper * a + lower * (1 - a)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

QString describe(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

}  // namespace viewer
