#pragma once

#include "document_view/model/document_layout.h"
#include "document_view/page_image_cache.h"

#include <QList>
#include <QRectF>
#include <optional>
#include <utility>

// The pages whose text the view could read now: the pages in the visible area (document units)
// whose preview has arrived, in page order. A page's preview comes before its text, so that the
// text reads never hold up the images of the pages in view. Nothing while the view moves (a page
// move, a glide, `settled` false): a page that only passes through the view on the way would
// hold up the engine with its text before the page the move is going to.
QList<int> pagesToReadTextOf(const DocumentLayout& layout, const QRectF& visibleArea, const PageImageCache& images,
                             bool settled = true);

// The pages in the visible area, in page order, whatever images they have.
QList<int> pagesInView(const DocumentLayout& layout, const QRectF& visibleArea);

// Since when the view has stood on the pages it shows: a move, a glide or another set of pages
// in view starts the count again. Times are the view's clock, in milliseconds.
class TextReadRest {
public:
    // How long the view stands on its pages before it reads their text unasked: a jump that
    // passes through, or pages left again at once, cost no read.
    static constexpr qint64 kRestMs = 500;

    // The view at `nowMs`: the pages in view while it stands still; none while it moves.
    void see(const std::optional<QList<int>>& standingOn, qint64 nowMs);
    void forget();
    // Since when it has stood on the pages it showed last; none while it moves.
    std::optional<qint64> sinceMs() const { return _sinceMs; }
    // When the rest is long enough; none while it moves.
    std::optional<qint64> dueAtMs() const;

private:
    QList<int> _pages;
    std::optional<qint64> _sinceMs;
};

// What wants page texts read at one moment.
struct TextReadDemand {
    QList<int> readable;                               // pagesToReadTextOf
    std::optional<qint64> restingSinceMs;              // TextReadRest::sinceMs
    std::optional<int> pointerPage;                    // under the pointer: the text cursor and a press need its text
    std::optional<std::pair<int, int>> selectedPages;  // first and last page a selection covers
    bool assistiveToolAsked = false;                   // an assistive tool asks for the text in view
};

// The pages whose text with character boxes the view reads at `nowMs`, in page order: the page
// under the pointer at once, whatever its images; the readable pages at once where a selection
// covers them (to paint it) or when an assistive tool asks for the text in view; the other
// readable pages once the view has stood on them for TextReadRest::kRestMs.
QList<int> pagesToReadTextNow(const TextReadDemand& demand, qint64 nowMs);
