#pragma once

#include "document_view/model/document_layout.h"
#include "document_view/page_image_cache.h"

#include <QList>
#include <QRectF>

// The pages whose text the view reads now: the pages in the visible area (document units) whose
// preview has arrived, in page order. A page's preview comes before its text, so that the text
// reads never hold up the images of the pages in view. Nothing while the view moves (a page
// move, a glide, `settled` false): a page that only passes through the view on the way would
// hold up the engine with its text before the page the move is going to.
QList<int> pagesToReadTextOf(const DocumentLayout& layout, const QRectF& visibleArea, const PageImageCache& images,
                             bool settled = true);
