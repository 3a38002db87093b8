#include "engine/helper/pdf_text_reader.h"

#include <QHash>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPdfSelection>
#include <atomic>
#include <mutex>

namespace {

// Character boxes come from the module in one of two ways. Asking for the selection of
// each single character costs one full page load per character (seconds for a page of a
// few thousand characters). Searching the page for one character finds every place it
// occurs, with a box each, for one page load; so the page is searched once per distinct
// character and the finds are matched, in page order, to the places the character has in
// the text. A character whose finds do not line up one to one with those places falls
// back to the single-character selection.

// The search reports, as a warning, every find whose letter case differs from the
// searched character's; those finds are expected here, so that one warning is dropped.
std::atomic<QtMessageHandler> previousMessageHandler{nullptr};

void dropSearchContextWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("search string"))
        && message.contains(QLatin1String("not found in context")))
        return;
    if (const QtMessageHandler previous = previousMessageHandler.load())
        previous(type, context, message);
}

void installSearchWarningFilter()
{
    static std::once_flag installed;
    std::call_once(installed, [] { previousMessageHandler = qInstallMessageHandler(dropSearchContextWarnings); });
}

bool hasArea(const QRectF& box)
{
    return box.width() > 0.001 && box.height() > 0.001;
}

class PageTextBoxes {
public:
    PageTextBoxes(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame)
        : _document(document),
          _page(pageIndex),
          _frame(frame),
          _displayHeight(document.pagePointSize(pageIndex).height())
    {}

    // A box as the module gives it, placed on the page as shown.
    QRectF place(const QRectF& moduleBox) const
    {
        if (!hasArea(moduleBox))
            return {};
        if (!_frame)
            return moduleBox;
        return _frame->toDisplay(userRectFromModuleTextBox(moduleBox, _displayHeight));
    }

    // `moduleIndex` counts the PDF module's characters, which can take two places of the text.
    QRectF boxOfCharacterAt(int moduleIndex) const
    {
        QRectF united;
        for (const QPolygonF& polygon : _document.getSelectionAtIndex(_page, moduleIndex, 1).bounds())
            united |= polygon.boundingRect();
        return place(united);
    }

    // The boxes of every occurrence of `character` in page order, or nullopt when the
    // search finds a different number of them than `expectedCount`.
    std::optional<QList<QRectF>> boxesOfOccurrences(QPdfSearchModel& search, QChar character,
                                                    qsizetype expectedCount) const
    {
        search.setSearchString(QString(character));
        const QList<QPdfLink> finds = search.resultsOnPage(_page);
        if (finds.size() != expectedCount)
            return std::nullopt;
        QList<QRectF> boxes;
        boxes.reserve(finds.size());
        for (const QPdfLink& find : finds) {
            QRectF united;
            for (const QRectF& rect : find.rectangles())
                if (hasArea(rect))
                    united |= rect;
            boxes.append(place(united));
        }
        return boxes;
    }

private:
    QPdfDocument& _document;
    int _page;
    std::optional<PdfPageFrame> _frame;
    qreal _displayHeight;
};

// The places of each character in `text`, grouped the way the search groups them
// (ignoring letter case). Line breaks, other control characters and halves of surrogate
// pairs are left out: the search cannot find them and they have no box.
QList<QList<int>> occurrenceGroups(const QString& text, QList<QChar>& searchFor)
{
    QHash<char16_t, int> groupOf;
    QList<QList<int>> groups;
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character.unicode() < 0x20 || character.isSurrogate())
            continue;
        const char16_t key = character.toLower().unicode();
        auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(key, int(groups.size()));
            groups.append(QList<int>());
            searchFor.append(QChar(key));
        }
        groups[*found].append(i);
    }
    return groups;
}

// For each place of `text`, the index of the PDF module's character there (a character
// outside the basic plane is one module character but two places of the text).
QList<int> moduleIndices(const QString& text)
{
    QList<int> indices;
    indices.reserve(text.size());
    int lowSurrogatesBefore = 0;
    for (int i = 0; i < text.size(); ++i) {
        indices.append(i - lowSurrogatesBefore);
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            ++lowSurrogatesBefore;
    }
    return indices;
}

}  // namespace

QString readPdfPagePlainText(QPdfDocument& document, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return {};
    return document.getAllText(pageIndex).text();
}

PdfPageText readPdfPageText(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame,
                            QDeadlineTimer deadline)
{
    PdfPageTextReading reading(document, pageIndex, frame);
    reading.readOn(deadline);
    return reading.text();
}

// What is left to read of a page: the characters grouped for the search, and how far it got.
struct PdfPageTextReading::Steps {
    Steps(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame, const QString& text)
        : boxes(document, pageIndex, frame),
          groups(occurrenceGroups(text, searchFor)),
          toModuleIndex(moduleIndices(text))
    {
        installSearchWarningFilter();
        search.setDocument(&document);
    }

    PageTextBoxes boxes;
    QPdfSearchModel search;
    QList<QChar> searchFor;
    QList<QList<int>> groups;
    QList<int> toModuleIndex;
    int nextGroup = 0;
};

PdfPageTextReading::PdfPageTextReading(QPdfDocument& document, int pageIndex, const std::optional<PdfPageFrame>& frame)
    : _pageIndex(pageIndex)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    _text.text = readPdfPagePlainText(document, pageIndex);
    _text.chars.reserve(_text.text.size());
    for (QChar character : std::as_const(_text.text))
        _text.chars.append(PdfTextChar{character, QRectF()});
    _steps = std::make_unique<Steps>(document, pageIndex, frame, _text.text);
}

PdfPageTextReading::~PdfPageTextReading() = default;

bool PdfPageTextReading::readOn(QDeadlineTimer deadline, const std::function<bool()>& giveWay)
{
    if (!_steps)
        return true;
    Steps& steps = *_steps;
    // At least one step each time, so that a reading that keeps giving way still gets done.
    for (bool stepped = false; steps.nextGroup < steps.groups.size() && !deadline.hasExpired();
         ++steps.nextGroup, stepped = true) {
        if (stepped && giveWay && giveWay())
            return false;
        const QList<int>& places = steps.groups[steps.nextGroup];
        if (const auto found =
                steps.boxes.boxesOfOccurrences(steps.search, steps.searchFor[steps.nextGroup], places.size())) {
            for (int k = 0; k < places.size(); ++k)
                _text.chars[places[k]].box = found->at(k);
            continue;
        }
        for (int k = 0; k < places.size() && !deadline.hasExpired(); ++k)
            _text.chars[places[k]].box = steps.boxes.boxOfCharacterAt(steps.toModuleIndex[places[k]]);
    }
    _steps.reset();
    return true;
}
