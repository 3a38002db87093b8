/*
 * Carries what is known of an open document and calls `onRelease` at its end.
 */
#include "engine/api/pdf_engine_document.h"

#include <utility>

PdfEngineDocument::PdfEngineDocument(quint64 id, QString path, int pageCount, PdfPageInfo firstPage,
                                     std::function<void()> onRelease)
    : _id(id),
      _path(std::move(path)),
      _pageCount(pageCount),
      _firstPage(firstPage),
      _onRelease(std::move(onRelease))
{}

PdfEngineDocument::~PdfEngineDocument()
{
    // The callback may be empty; the members still exist while it runs.
    if (_onRelease)
        _onRelease();
}
