#pragma once

#include "engine/api/pdf_page_info.h"

#include <QString>
#include <functional>

// The caller's side of a document open in the engine. Views showing the same
// path share one; when the last reference goes, `onRelease` asks the engine to close it.
class PdfEngineDocument {
public:
    PdfEngineDocument(quint64 id, QString path, int pageCount, PdfPageInfo firstPage, std::function<void()> onRelease);
    ~PdfEngineDocument();
    PdfEngineDocument(const PdfEngineDocument&) = delete;
    PdfEngineDocument& operator=(const PdfEngineDocument&) = delete;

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
