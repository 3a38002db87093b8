#pragma once

#include "engine/api/pdf_page_info.h"

#include <QString>
#include <functional>

// The program's handle on a document open in the engine (PdfDocumentRef holds it): its id, path,
// page count and first page. Views showing the same path share one; when the last reference goes,
// `onRelease` asks the engine to close the document.
class PdfDocumentHandle {
public:
    PdfDocumentHandle(quint64 id, QString path, int pageCount, PdfPageInfo firstPage, std::function<void()> onRelease);
    ~PdfDocumentHandle();
    PdfDocumentHandle(const PdfDocumentHandle&) = delete;
    PdfDocumentHandle& operator=(const PdfDocumentHandle&) = delete;

    quint64 id() const { return _id; }
    const QString& path() const { return _path; }
    int pageCount() const { return _pageCount; }
    const PdfPageInfo& firstPage() const { return _firstPage; }

private:
    quint64 _id;
    QString _path;
    int _pageCount;
    PdfPageInfo _firstPage;
    std::function<void()> _onRelease;
};
