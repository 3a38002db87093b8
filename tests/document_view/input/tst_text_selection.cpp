/*
 * Checks how text on a page is hit, selected and copied, without an application or a real PDF. Two
 * builders make page text by hand: one gives every character a box at a known place, the other
 * leaves the boxes empty for tests that work on indexes alone. The first tests go from a point to
 * a character or caret and from an index to a word. The later ones turn a pair of carets into a
 * selection and ask it for rectangles, ranges per page and the copied text. Ranges are half open
 * throughout: the end index is not part of them.
 */
#include "document_view/page_text_geometry.h"
#include "document_view/text_selection.h"

#include <QTest>

// Data columns are stored as QVariant, so these two types must be known to Qt's meta-type system
// before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(TextCaret)

namespace {

// A page of text set in boxes 10 units wide and 12 high, one line per entry, lines 20 apart,
// starting at (100, 100). Line breaks between lines get no box, as the PDF module adds them.
PdfPageText pageOf(const QStringList& lines)
{
    PdfPageText page;
    for (int line = 0; line < lines.size(); ++line) {
        if (line > 0) {
            page.text += QLatin1Char('\n');
            // Text and boxes grow together, so that index i means the same character in both. The
            // break therefore takes an index of its own: in "abc\nde" the d is 4, not 3.
            page.chars.append({QLatin1Char('\n'), QRectF()});
        }
        for (int column = 0; column < lines[line].size(); ++column) {
            page.text += lines[line][column];
            page.chars.append({lines[line][column], QRectF(100 + 10 * column, 100 + 20 * line, 10, 12)});
        }
    }
    return page;
}

// The boxes stay null but are still one per character, which keeps the indexes of text and chars
// in step.
PdfPageText textOnly(const QString& text)
{
    PdfPageText page;
    page.text = text;
    for (QChar character : text)
        page.chars.append({character, QRectF()});
    return page;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class TestTextSelection : public QObject {
    Q_OBJECT

private slots:
    void characterHits_data();
    void characterHits();
    void caretForThePointer_data();
    void caretForThePointer();
    void words_data();
    void words();
    void selectionRectsMergeRunsPerLine();
    void rangesAcrossPages_data();
    void rangesAcrossPages();
    void copiedTextJoinsPiecesWithoutSeparator();
    void everythingRunsFromTheFirstToTheLastPageWithText();
    void nothingSelectedCopiesEmptyText();
};

void TestTextSelection::characterHits_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::optional<int>>("hit");

    // Line 0 "abc": boxes x 100..130, y 100..112; line 1 "de": x 100..120, y 120..132.
    QTest::newRow("inside a") << QPointF(105, 106) << std::optional<int>(0);
    QTest::newRow("inside c") << QPointF(125, 106) << std::optional<int>(2);
    // The break holds index 3, so d is 4 and e, at x 110..120, is 5.
    QTest::newRow("inside e, second line") << QPointF(115, 125) << std::optional<int>(5);
    // The box of a starts at x 100. This row and the next close in on the reach from both sides:
    // 2.9 units outside still hits, 3.1 no longer does.
    QTest::newRow("2.9 left of a") << QPointF(97.1, 106) << std::optional<int>(0);
    QTest::newRow("3.1 left of a") << QPointF(96.9, 106) << std::optional<int>();
    QTest::newRow("2.9 above b") << QPointF(115, 97.1) << std::optional<int>(1);
    QTest::newRow("3.1 above b") << QPointF(115, 96.9) << std::optional<int>();
    QTest::newRow("2.9 right of c") << QPointF(132.9, 106) << std::optional<int>(2);
    // Between the lines (112..120) both lines' slop reaches; the nearer box wins.
    QTest::newRow("between lines, nearer the first") << QPointF(105, 114) << std::optional<int>(0);
    // At y 118 the point is 2 above the box of d and 6 below that of a.
    QTest::newRow("between lines, nearer the second") << QPointF(105, 118) << std::optional<int>(4);
    QTest::newRow("far from all text") << QPointF(300, 300) << std::optional<int>();
    // The line break between the lines has no box and is never hit.
    QTest::newRow("right of the first line's end") << QPointF(140, 106) << std::optional<int>();
}

void TestTextSelection::characterHits()
{
    QFETCH(QPointF, point);
    QFETCH(std::optional<int>, hit);
    // An empty optional means no hit, which keeps it apart from a hit on index 0.
    QCOMPARE(characterAt(pageOf({"abc", "de"}), point), hit);
}

void TestTextSelection::caretForThePointer_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("caret");

    // "abc\nde": a=0 b=1 c=2 \n=3 d=4 e=5; the end is 6.
    QTest::newRow("above all text") << QPointF(125, 50) << 0;
    QTest::newRow("below all text") << QPointF(105, 200) << 6;
    // A caret is a gap between characters. The box of b runs from x 110 to 120, so its middle,
    // 115, decides between the gap before it (1) and the one after it (2).
    QTest::newRow("left half of b") << QPointF(112, 106) << 1;
    QTest::newRow("right half of b") << QPointF(118, 106) << 2;
    QTest::newRow("left of the first line") << QPointF(20, 106) << 0;
    // The caret stops in front of the line break. Index 4 would already be the start of the second
    // line.
    QTest::newRow("right of the first line") << QPointF(400, 106) << 3;
    QTest::newRow("left of the second line") << QPointF(20, 126) << 4;
    QTest::newRow("right of the second line") << QPointF(400, 126) << 6;
    // The line is chosen first, by height: y 119 is 1 above the second line and 7 below the first.
    // Then x 112 falls in the left half of e, which gives 5.
    QTest::newRow("between lines, nearer the second") << QPointF(112, 119) << 5;
    QTest::newRow("between lines, nearer the first") << QPointF(112, 113) << 1;
}

void TestTextSelection::caretForThePointer()
{
    QFETCH(QPointF, point);
    QFETCH(int, caret);
    QCOMPARE(caretAt(pageOf({"abc", "de"}), point), caret);
}

void TestTextSelection::words_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // "Olá, mundo_2 x-y": O0 l1 á2 ,3 (space)4 m5 u6 n7 d8 o9 _10 2(11) (space)12 x13 -14 y15
    QTest::newRow("start of a word with an accent") << 0 << 0 << 3;
    QTest::newRow("end of a word") << 2 << 0 << 3;
    // The range covers the comma alone and does not join the word before it.
    QTest::newRow("punctuation stands alone") << 3 << 3 << 4;
    QTest::newRow("white space selects nothing") << 4 << 4 << 4;
    QTest::newRow("letters, underscore and digits") << 7 << 5 << 12;
    QTest::newRow("a hyphen splits words") << 15 << 15 << 16;
    // The text has 16 characters. An index beyond it comes back as an empty range at that index,
    // not moved to the end.
    QTest::newRow("outside the text") << 40 << 40 << 40;
}

void TestTextSelection::words()
{
    QFETCH(int, index);
    QFETCH(int, from);
    QFETCH(int, to);
    const auto word = wordAt(QStringLiteral("Olá, mundo_2 x-y"), index);
    QCOMPARE(word.first, from);
    QCOMPARE(word.second, to);
}

void TestTextSelection::selectionRectsMergeRunsPerLine()
{
    const PdfPageText page = pageOf({"abc", "de"});
    // b to d: the end of line 0 and the start of line 1; the line break in between adds nothing.
    QCOMPARE(selectionRects(page, 1, 5), (QList<QRectF>{QRectF(110, 100, 20, 12), QRectF(100, 120, 10, 12)}));
    // The boxes of a, b and c touch, so they become one rectangle 30 wide.
    QCOMPARE(selectionRects(page, 0, 3), QList<QRectF>{QRectF(100, 100, 30, 12)});
    QVERIFY(selectionRects(page, 2, 2).isEmpty());
    // Both ends are cut to the text, 0 and 6, which leaves one rectangle for each of the two
    // lines.
    QCOMPARE(selectionRects(page, -5, 100).size(), 2);
}

void TestTextSelection::rangesAcrossPages_data()
{
    QTest::addColumn<TextCaret>("anchor");
    QTest::addColumn<TextCaret>("focus");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // A caret is a page index followed by a character offset on that page.
    const TextCaret onFirst{1, 4};
    const TextCaret onLast{3, 2};
    QTest::newRow("first page from the anchor") << onFirst << onLast << 1 << 4 << 10;
    QTest::newRow("middle page whole") << onFirst << onLast << 2 << 0 << 10;
    QTest::newRow("last page up to the focus") << onFirst << onLast << 3 << 0 << 2;
    QTest::newRow("before the selection") << onFirst << onLast << 0 << 0 << 0;
    QTest::newRow("after the selection") << onFirst << onLast << 4 << 0 << 0;
    // The carets are swapped, yet the range is that of the first row: between() puts them in
    // document order.
    QTest::newRow("dragged backwards") << onLast << onFirst << 1 << 4 << 10;
    QTest::newRow("one page") << TextCaret{2, 7} << TextCaret{2, 3} << 2 << 3 << 7;
    // Offset 99 is cut to the page length of 10 that the test passes in.
    QTest::newRow("end of page past its length") << TextCaret{2, 3} << TextCaret{2, 99} << 2 << 3 << 10;
}

void TestTextSelection::rangesAcrossPages()
{
    QFETCH(TextCaret, anchor);
    QFETCH(TextCaret, focus);
    QFETCH(int, page);
    QFETCH(int, from);
    QFETCH(int, to);
    const auto range = TextSelection::between(anchor, focus).rangeOnPage(page, 10);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

void TestTextSelection::copiedTextJoinsPiecesWithoutSeparator()
{
    const QList<PdfPageText> pages = {textOnly("First page.\n"), textOnly("Second page."), textOnly("Third.")};
    // The lambda hands out pointers into the list, so the list must outlive each call that uses
    // it.
    const auto pageText = [&pages](int page) { return &pages[page].text; };
    // From "page." on the first page to "Th" on the third, dragged backwards.
    const TextSelection selection = TextSelection::between({2, 2}, {0, 6});
    QCOMPARE(selectedText(selection, 3, pageText), QString("page.\nSecond page.Th"));
    QVERIFY(selection.containsCharacter(1, 0));
    // Index 6 is the p of "page.", the first selected character. On the last page offset 2 is the
    // end, so the character there is already outside.
    QVERIFY(selection.containsCharacter(0, 6));
    QVERIFY(!selection.containsCharacter(0, 5));
    QVERIFY(!selection.containsCharacter(2, 2));
}

void TestTextSelection::everythingRunsFromTheFirstToTheLastPageWithText()
{
    const QList<PdfPageText> pages = {PdfPageText(), textOnly("Alpha "), PdfPageText(), textOnly("omega"),
                                      PdfPageText()};
    // No page count or text length is given here; the count comes in with the calls that need it.
    const TextSelection all = TextSelection::everything();
    QVERIFY(all.isAll());
    QVERIFY(!all.isEmpty());
    // The space between the words belongs to the text of page index 1. Pages without text add
    // nothing, not even a separator.
    QCOMPARE(selectedText(all, 5, [&pages](int page) { return &pages[page].text; }), QString("Alpha omega"));
    // The span includes both ends and counts pages without text, so five pages give 0 to 4.
    const auto span = all.pageSpan(5);
    QCOMPARE(span.first, 0);
    QCOMPARE(span.second, 4);
}

void TestTextSelection::nothingSelectedCopiesEmptyText()
{
    const PdfPageText page = textOnly("Some text");
    const auto pageText = [&page](int) { return &page.text; };
    QVERIFY(TextSelection().isEmpty());
    QCOMPARE(selectedText(TextSelection(), 1, pageText), QString());
    const TextSelection collapsed = TextSelection::between({0, 4}, {0, 4});
    QVERIFY(collapsed.isEmpty());
    QCOMPARE(selectedText(collapsed, 1, pageText), QString());
    // An empty selection is told by first being greater than second, so a loop from first to last
    // runs no rounds.
    const auto span = collapsed.pageSpan(1);
    QVERIFY(span.first > span.second);
}

QTEST_APPLESS_MAIN(TestTextSelection)
#include "tst_text_selection.moc"
