/*
 * Holds an open document's facts and runs the release callback when destroyed.
 */
#include "engine/api/pdf_document_handle.h"

#include <utility>

PdfDocumentHandle::PdfDocumentHandle(quint64 id, QString path, int pageCount, PdfPageInfo firstPage,
                                     std::function<void()> onRelease)
    : _id(id),
      _path(std::move(path)),
      _pageCount(pageCount),
      _firstPage(firstPage),
      _onRelease(std::move(onRelease))
{}

PdfDocumentHandle::~PdfDocumentHandle()
{
    // Calling an empty std::function would throw, here inside a destructor.
    if (_onRelease)
        _onRelease();
}
