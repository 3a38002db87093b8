#pragma once

#include "engine/api/pdf_page_text.h"
#include "engine/helper/pdf_page_frame.h"

#include <QChar>
#include <QDeadlineTimer>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;

// The text of page `pageIndex` as the PDF module gives it, without boxes: the text readPdfPageText
// gives, character for character.
QString readPdfPagePlainText(QPdfDocument& document, int pageIndex);

// Reads the text of page `pageIndex` with a box for each character. `frame` places the
// module's boxes on the page as shown (rotation, box origin); without it they are taken
// as they come. Boxes still unknown when `deadline` expires stay empty.
PdfPageText readPdfPageText(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame,
                            QDeadlineTimer deadline);

// The same reading in steps (one search of the page each, about ten milliseconds), so that it
// can give way to more urgent work between them and go on later where it stopped. The document
// must outlive it.
class PdfPageTextReading {
public:
    PdfPageTextReading(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame);
    ~PdfPageTextReading();

    int pageIndex() const { return _pageIndex; }
    // Reads on until every box is known (true), `deadline` expires (true: the boxes still
    // unknown stay empty) or `giveWay` says so between two steps (false: call again to go on).
    bool readOn(QDeadlineTimer deadline, const std::function<bool()>& giveWay = {});
    const PdfPageText& text() const { return _text; }

private:
    struct Steps;
    int _pageIndex;
    PdfPageText _text;
    std::unique_ptr<Steps> _steps;
};
