#pragma once

#include <QChar>
#include <QList>
#include <QRectF>
#include <QString>

// One character of a page's text with its box in page points (origin top-left, y down).
struct PdfTextChar {
    QChar character;
    QRectF box;  // empty for characters without one (spaces and line breaks the PDF module adds)
};

struct PdfPageText {
    QString text;              // every character of the page, in page order
    QList<PdfTextChar> chars;  // one entry per character of `text`
};
