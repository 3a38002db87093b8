#pragma once

#include <QString>

// Copies of documents with a red square laid over the top-left of page 1 (with the qpdf tool),
// so that a program's first page can be seen on screen from outside.
class MarkedDocuments {
public:
    explicit MarkedDocuments(const QString& folder);

    static bool isAvailable();  // qpdf is installed
    // The marked copy of `path`, written once; empty when qpdf could not write it.
    QString marked(const QString& path, const QString& name);

private:
    QString markerFile();

    QString _folder;
    QString _marker;
};
