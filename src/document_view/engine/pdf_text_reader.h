#pragma once

#include "document_view/engine/pdf_page_frame.h"

#include <QChar>
#include <QDeadlineTimer>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class QPdfDocument;

// One character of a page's text with its box in page points (origin top-left, y down).
struct PdfTextChar {
    QChar character;
    QRectF box;  // empty for characters without one (spaces and line breaks the engine adds)
};

struct PdfPageText {
    QString text;              // every character of the page, in page order
    QList<PdfTextChar> chars;  // one entry per character of `text`
};

// The text of page `pageIndex` as the engine gives it, without boxes: the text readPdfPageText
// gives, character for character.
QString readPdfPagePlainText(QPdfDocument& document, int pageIndex);

// Reads the text of page `pageIndex` with a box for each character. `frame` places the
// engine's boxes on the page as shown (rotation, box origin); without it they are taken
// as they come. Boxes still unknown when `deadline` expires stay empty.
PdfPageText readPdfPageText(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame,
                            QDeadlineTimer deadline);
