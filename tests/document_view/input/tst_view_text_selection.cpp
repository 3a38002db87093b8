/*
 * Drives a PdfDocumentView with simulated mouse and keys and checks text selection: hit testing,
 * dragging, word and whole-text selection, painting, the popup menu, copying and the accessible
 * text. The view stands alone in a plain window and reports through a fake clipboard, whose write
 * counters tell a new copy from an old one. Most tests first open a two-page document and wait
 * until both pages' text has been read, because mouse positions are computed from the character
 * boxes in that text. Effects that may arrive later are awaited with QTRY macros, while the
 * absence of an effect is checked after a step that would have let it show.
 */
#include "document_view/pdf_document_view.h"
#include "engine/client/pdf_engine.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "support/document_view_wiring.h"
#include "support/fakes.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"
#include "theme/popup_menu.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QTest>
#include <memory>

namespace {

// Two short pages, one line each, so that both are in view at the opening zoom.
const QSizeF kPageSize(300, 150);
// Tests use character indices into these lines: "Alpha" is 0 to 4, "beta" starts at 6 and "gamma"
// at 11; below, "Delta" is 0 to 4, "epsilon" 6 to 12 and "zeta" starts at 14. Changing the wording
// shifts the positions and the expected copies.
const QString kFirstLine = QStringLiteral("Alpha beta gamma");
const QString kSecondLine = QStringLiteral("Delta epsilon zeta");

// Keeps the menu's order, so a position in the returned list is also the index that the tests pass
// to choose().
QStringList labelsOf(const PopupMenu* menu)
{
    QStringList labels;
    for (const PopupMenuEntry& entry : menu->entries())
        labels << entry.label;
    return labels;
}

// How many pixels of `area` have `color` (each channel within 2).
int pixelsOfColor(const QImage& image, const QRectF& area, QColor color)
{
    // The area is widened to whole pixels and then clipped to the image, so pixelColor() is not
    // asked for a point outside it. An area that misses the image counts 0.
    int count = 0;
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
            count += qAbs(seen.red() - color.red()) <= 2 && qAbs(seen.green() - color.green()) <= 2
                     && qAbs(seen.blue() - color.blue()) <= 2;
        }
    return count;
}

// What a translucent colour looks like once painted on white paper: each channel is 1 - alpha +
// alpha * channel. With alpha 0.25 and a channel of 0.2 that is 0.75 + 0.05 = 0.8. Alpha 1 returns
// the colour itself, and alpha 0 returns white.
QColor overWhite(QColor color)
{
    const double alpha = color.alphaF();
    return QColor::fromRgbF(1 - alpha + alpha * color.redF(), 1 - alpha + alpha * color.greenF(),
                            1 - alpha + alpha * color.blueF());
}

}  // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test and each data row.
// The fixture files are therefore shared, while window and view are new every time.
class TestViewTextSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textCursorShowsOverCharacters();
    void dragAcrossAPageBreakSelectsTheText();
    void eachNewSelectionIsOfferedForAMiddleClick();
    void selectionIsPaintedInTheThemeColour();
    void dragAwayFromTextPansAndSelectsNothing();
    void primaryClickClearsTheSelection();
    void doubleClickSelectsTheWord();
    void doubleClickOnSelectedTextShowsTheMenu();
    void selectAllThenCopyCopiesTheWholeText();
    void copyWaitsForTextNotReadYet();
    void nothingSelectedCopiesEmptyText();
    void copyPermission_data();
    void copyPermission();
    void selectionMenu();
    void noSelectionMenuAwayFromText();
    void pagesTextIsExposedToAccessibility();

private:
    void openTwoPages();
    // The view position over character `index` of page `page`, at a fraction of its width.
    QPointF overCharacter(int page, int index, double fraction = 0.25) const;
    QRectF onScreen(int page, const QRectF& box) const;
    // Index of the first occurrence of `text`, or -1 if it is absent. The page's text must have
    // been read already, since the pointer is dereferenced unchecked. Callers use the result as an
    // index into `chars` too, which relies on text and boxes matching one to one.
    int indexOf(int page, const QString& text) const { return int(view->pageText(page)->text.indexOf(text)); }

    std::unique_ptr<PdfFixtures> fixtures;
    QString twoPages;
    // Lives as long as the test object and is wired to the new view in each init().
    DocumentViewHandle handle;
    std::unique_ptr<QWidget> window;
    // Owned by `window`, its parent, and so not deleted here.
    PdfDocumentView* view = nullptr;
    FakeClipboard clipboard;
    FakeUrlOpener opener;
};

void TestViewTextSelection::initTestCase()
{
    fixtures = std::make_unique<PdfFixtures>();
    QVERIFY(fixtures->isValid());
    // copyPermission() later derives its encrypted files from this one.
    twoPages = fixtures->write("two.pdf", {{kPageSize, {kFirstLine}}, {kPageSize, {kSecondLine}}});
    QVERIFY(!twoPages.isEmpty());
}

void TestViewTextSelection::init()
{
    // Assigning a fresh value resets the text and the counters, so each test can expect its own
    // writes to start from 0.
    clipboard = FakeClipboard();
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    view = new PdfDocumentView(testEngine(), clipboard, opener, window.get());
    // openTwoPages() waits on the handle's viewReady(), so the wiring has to come before a
    // document is set.
    wireHandle(handle, *view);
    // The window has no layout, so the view is sized by hand to the full 1000 x 800.
    view->setGeometry(window->rect());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestViewTextSelection::cleanup()
{
    // Destroying the window deletes its child view as well; the raw pointer is cleared afterwards
    // so that it does not dangle until the next init().
    window.reset();
    view = nullptr;
}

void TestViewTextSelection::openTwoPages()
{
    // Every caller can rely on three things afterwards: the view is ready, pageText() is non-null
    // for both pages, and the top of page 2 is in view.
    view->setDocument(twoPages, 1);
    QTRY_VERIFY(handle.viewReady());
    // The text of the pages in view is read after their previews.
    QTRY_VERIFY(view->pageText(0) && view->pageText(1));
    // A point 60 units below the top of page 2 has to be visible, or the mouse positions computed
    // for that page could fall outside the widget.
    QVERIFY(
        view->navigator().visibleArea().contains(view->navigator().layout().pageRect(1).topLeft() + QPointF(0, 60)));
}

// Character boxes are relative to their page. Adding the page's top left corner gives document
// coordinates, which the current transform turns into view coordinates. The result is stale after
// any pan or zoom, so compute it right before use.
QRectF TestViewTextSelection::onScreen(int page, const QRectF& box) const
{
    return view->navigator().transform().toScreen(box.translated(view->navigator().layout().pageRect(page).topLeft()));
}

QPointF TestViewTextSelection::overCharacter(int page, int index, double fraction) const
{
    // Needs the page's text and an index within `chars`. The default fraction of 0.25 stays left
    // of the character's middle, so a drag that starts there takes the character in and a drag
    // that ends there leaves it out.
    const QRectF box = onScreen(page, view->pageText(page)->chars.at(index).box);
    return QPointF(box.left() + fraction * box.width(), box.center().y());
}

void TestViewTextSelection::textCursorShowsOverCharacters()
{
    openTwoPages();
    QTest::mouseMove(view, overCharacter(0, 0, 0.5).toPoint());
    QCOMPARE(view->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(view->hitsText(overCharacter(0, 0, 0.5)));
    // Within 3 units of a box still counts; well beside the line does not.
    const QRectF first = view->pageText(0)->chars.at(0).box;
    const ViewTransform& transform = view->navigator().transform();
    const QPointF pageOrigin = view->navigator().layout().pageRect(0).topLeft();
    // 2.5 and 3.5 units lie on either side of the limit of 3. Both are offsets in document units,
    // applied before the transform, so the zoom does not change the result.
    QVERIFY(view->hitsText(transform.toScreen(pageOrigin + QPointF(first.left() - 2.5, first.center().y()))));
    QVERIFY(!view->hitsText(transform.toScreen(pageOrigin + QPointF(first.left() - 3.5, first.center().y()))));
    QTest::mouseMove(view, transform.toScreen(pageOrigin + QPointF(150, 120)).toPoint());
    QVERIFY(!view->testAttribute(Qt::WA_SetCursor));  // the region's cursor shows through
}

void TestViewTextSelection::dragAcrossAPageBreakSelectsTheText()
{
    openTwoPages();
    // Kept to show after the release that the drag selected text and did not move the pages.
    const ViewTransform before = view->navigator().transform();
    // From the left part of "beta" on page 1 to the left part of "zeta" on page 2.
    const QPoint from = overCharacter(0, indexOf(0, "beta")).toPoint();
    const QPoint to = overCharacter(1, indexOf(1, "zeta")).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // Stopping halfway gives the view a move between the two lines before the one that ends on
    // "zeta".
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(view->navigator().transform(), before);  // selecting does not pan
    QVERIFY(!view->isGliding());

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.writes, 1);
    // From index 6 to the end of page 1 is "beta gamma"; on page 2 indices 0 to 13 are "Delta
    // epsilon " with its trailing space, since "zeta" at 14 is excluded. The page break adds no
    // character.
    QCOMPARE(clipboard.text(), QString("beta gamma") + QString("Delta epsilon "));

    // Dragged the other way, the same text is selected.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, to);
    QTest::mouseMove(view, from);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The clipboard already holds this text, so only the count of 2 proves that the reversed drag
    // was copied.
    QTRY_COMPARE(clipboard.writes, 2);
    QCOMPARE(clipboard.text(), QString("beta gamma") + QString("Delta epsilon "));
}

// A drag over text, a double click on a word and select all each offer their text as the primary
// selection; a click, which clears the selection, and a pan offer nothing, and Cmd+C's clipboard
// is left alone.
void TestViewTextSelection::eachNewSelectionIsOfferedForAMiddleClick()
{
    openTwoPages();
    const QPoint from = overCharacter(0, indexOf(0, "beta")).toPoint();
    const QPoint to = overCharacter(1, indexOf(1, "zeta")).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QCOMPARE(clipboard.selectionWrites, 0);  // offered once the drag ends, not at every move
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    QTRY_COMPARE(clipboard.selectionWrites, 1);
    QCOMPARE(clipboard.selectionText, QString("beta gamma") + QString("Delta epsilon "));

    // Clears the selection without offering anything: had the click written too, the count after
    // the double click below would be 3 and not 2.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 2).toPoint());
    QVERIFY(view->selection().isEmpty());
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 2).toPoint());
    QTRY_COMPARE(clipboard.selectionWrites, 2);
    QCOMPARE(clipboard.selectionText, QString("Alpha"));

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.selectionWrites, 3);
    QCOMPARE(clipboard.selectionText, kFirstLine + kSecondLine);

    // Near the bottom of page 1, below its single line of text, so the press starts a pan and not
    // a selection.
    const QPoint blank = view->navigator().transform().toScreen(QPointF(150, 130)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, blank);
    QTest::mouseMove(view, blank - QPoint(0, 40));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, blank - QPoint(0, 40));
    // Three selections have been made by now, and none of them touched the ordinary clipboard.
    QCOMPARE(clipboard.writes, 0);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);  // a copy, to wait on, after anything the pan caused
    QTRY_COMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.selectionWrites, 3);
}

void TestViewTextSelection::selectionIsPaintedInTheThemeColour()
{
    const Theme theme = Theme::light();
    view->setTheme(theme);
    openTwoPages();
    const PdfPageText& text = *view->pageText(1);
    const int epsilon = indexOf(1, "epsilon");
    // Joins the boxes of the first and last of the seven letters, indices 6 and 12, and trims one
    // pixel on each side so that blended edge pixels are not counted.
    const QRectF word = onScreen(1, text.chars.at(epsilon).box | text.chars.at(epsilon + 6).box).adjusted(1, 1, -1, -1);
    const QRectF other = onScreen(1, text.chars.at(0).box | text.chars.at(4).box).adjusted(1, 1, -1, -1);
    // The grabbed image holds blended pixels, so the theme's translucent colour has to be blended
    // with white before comparing.
    const QColor tinted = overWhite(theme.selectionColor());

    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(1, epsilon + 2).toPoint());
    QTRY_VERIFY(!view->selection().isEmpty());
    // A quarter of the word's area is enough for the tint below, because the letters themselves
    // and their smoothed edges have other colours.
    const QImage image = view->grab().toImage();
    // Paper inside the selected word is tinted; the unselected "Delta" keeps white paper.
    QVERIFY2(pixelsOfColor(image, word, tinted) > word.width() * word.height() / 4,
             qPrintable(QString::number(pixelsOfColor(image, word, tinted))));
    // Checks that the tint covers the word without gaps: a single paper pixel left white inside it
    // would fail.
    QCOMPARE(pixelsOfColor(image, word, Qt::white), 0);
    QCOMPARE(pixelsOfColor(image, other, tinted), 0);
    QVERIFY(pixelsOfColor(image, other, Qt::white) > 0);
}

void TestViewTextSelection::dragAwayFromTextPansAndSelectsNothing()
{
    openTwoPages();
    handle.stepZoomIn();
    // The zoom step is animated. The transform and the blank point below are only meaningful once
    // it has come to rest.
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    const ViewTransform before = view->navigator().transform();
    const QPoint blank = view->navigator().transform().toScreen(QPointF(150, 130)).toPoint();
    QVERIFY(!view->hitsText(blank));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, blank);
    QTest::mouseMove(view, blank - QPoint(0, 40));
    QTest::mouseMove(view, blank - QPoint(0, 80));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, blank - QPoint(0, 80));
    // A release may leave the view gliding on, so the offset is compared after it has stopped.
    QTRY_VERIFY(!view->isGliding());
    // Dragging upwards moves the pages up, which lowers the vertical offset.
    QVERIFY(view->navigator().transform().offset().y() < before.offset().y());
    QVERIFY(view->selection().isEmpty());
}

void TestViewTextSelection::primaryClickClearsTheSelection()
{
    openTwoPages();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 0).toPoint());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(view->selection().isAll());
    // This click lands on text that is itself selected; it still clears the selection and does not
    // keep it for a drag.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 3).toPoint());
    QVERIFY(view->selection().isEmpty());

    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 1).toPoint());
    QVERIFY(!view->selection().isEmpty());
    // A click away from text clears it too.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      view->navigator().transform().toScreen(QPointF(150, 130)).toPoint());
    QVERIFY(view->selection().isEmpty());
}

void TestViewTextSelection::doubleClickSelectsTheWord()
{
    openTwoPages();
    // Index 6 + 3 is a letter inside "epsilon", so the selection has to grow in both directions to
    // cover the word.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(1, indexOf(1, "epsilon") + 3).toPoint());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("epsilon"));
}

void TestViewTextSelection::doubleClickOnSelectedTextShowsTheMenu()
{
    // Through the window system, as a real double click comes: press, release, press (taken as the
    // double click), release.
    const auto doubleClick = [this](QPoint position) {
        // The event goes to the native window, so the position is converted from view to window
        // coordinates. windowHandle() exists because init() has shown the window.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window.get(), position));
    };
    openTwoPages();
    const QPoint onEpsilon = overCharacter(1, indexOf(1, "epsilon") + 3).toPoint();
    doubleClick(onEpsilon);
    QVERIFY(!view->selection().isEmpty());
    QVERIFY(!window->findChild<PopupMenu*>());
    // Compared after the second double click to show that it did not alter the selection.
    const TextSelection word = view->selection();

    // Again on the selected word: the selection stays and the view's menu shows.
    doubleClick(onEpsilon);
    QCOMPARE(view->selection(), word);
    PopupMenu* menu = window->findChild<PopupMenu*>();
    QVERIFY(menu);
    QCOMPARE(labelsOf(menu), (QStringList{"Copy", "Select all"}));
    // Entry 0 is "Copy", as the label check above has just established.
    QVERIFY(menu->choose(0));
    QTRY_COMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("epsilon"));
    // The closed menu may be deleted later. It has to be gone first, or the next findChild() would
    // find the old menu and the check for no menu would fail.
    QTRY_VERIFY(!window->findChild<PopupMenu*>());

    // On other, unselected text: that word is selected instead, without a menu.
    doubleClick(overCharacter(0, indexOf(0, "gamma") + 2).toPoint());
    QVERIFY(!window->findChild<PopupMenu*>());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.writes, 2);
    QCOMPARE(clipboard.text(), QString("gamma"));
}

void TestViewTextSelection::selectAllThenCopyCopiesTheWholeText()
{
    openTwoPages();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(0, 0).toPoint());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.writes, 1);
    // The pages are joined directly, giving "Alpha beta gammaDelta epsilon zeta".
    QCOMPARE(clipboard.text(), kFirstLine + kSecondLine);
}

void TestViewTextSelection::copyWaitsForTextNotReadYet()
{
    QList<PdfFixturePage> pages;
    QString expected;
    for (int i = 0; i < 30; ++i) {
        pages.append({QSizeF(595, 842), {QStringLiteral("Line of page %1.").arg(i + 1)}});
        // One line per page and no separator, so the expected text starts "Line of page 1.Line of
        // page 2.".
        expected += pages.last().lines.first();
    }
    view->setDocument(fixtures->write("thirty.pdf", pages), 1);
    QTRY_VERIFY(handle.viewReady());
    // The precondition of this test: if the last page had already been read, the copy would have
    // nothing to wait for.
    QVERIFY(!view->pageText(29));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The write comes only when the text of all 30 pages is there, hence a limit of 20 seconds in
    // place of the usual one.
    QTRY_COMPARE_WITH_TIMEOUT(clipboard.writes, 1, 20000);
    QCOMPARE(clipboard.text(), expected);
}

void TestViewTextSelection::nothingSelectedCopiesEmptyText()
{
    openTwoPages();
    clipboard.setText("earlier");
    // Setting up the earlier text may count as a write, so the counter is cleared and the 1 below
    // can only come from the key.
    clipboard.writes = 0;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard.writes, 1);
    // Copying with nothing selected replaces "earlier" with an empty text; it does not leave the
    // clipboard alone.
    QCOMPARE(clipboard.text(), QString());
}

// The restrictions are options for the qpdf tool. The second and third rows show that neither a
// ban on printing nor encryption by itself stops copying.
void TestViewTextSelection::copyPermission_data()
{
    QTest::addColumn<QStringList>("restrictions");
    QTest::addColumn<bool>("copies");

    QTest::newRow("copying and extracting forbidden") << QStringList{"--extract=n"} << false;
    QTest::newRow("printing forbidden") << QStringList{"--print=none"} << true;
    QTest::newRow("encrypted, nothing forbidden") << QStringList{} << true;
}

void TestViewTextSelection::copyPermission()
{
    QFETCH(QStringList, restrictions);
    QFETCH(bool, copies);
    // The encrypted files are made with an external tool, so without it the row is skipped and not
    // failed.
    if (!PdfFixtures::hasQpdfTool())
        QSKIP("the qpdf tool is not installed");
    const QString path =
        fixtures->restricted(twoPages, QString("restricted-%1.pdf").arg(QTest::currentDataTag()), restrictions);
    QVERIFY(!path.isEmpty());

    // The file really carries the word this row is about.
    const PdfOpenResult opened = testEngine().open(path).result();
    QVERIFY(opened.document);
    const PdfPermissions permissions = testEngine().permissions(opened.document).result();
    QCOMPARE(permissions.kind, PdfPermissions::Kind::Word);
    // In a PDF permission word 16 is the bit for copying and 4 the bit for printing; a set bit
    // grants the right. The row that forbids copying must have 16 clear, and the row that forbids
    // printing must have 4 clear and 16 set.
    QCOMPARE(bool(permissions.word & 16), copies);
    if (restrictions.contains("--print=none"))
        QCOMPARE(permissions.word & 4, 0u);

    view->setDocument(path, 1);
    QTRY_VERIFY(handle.viewReady());
    // Everything a copy of both pages waits for is known before it is asked for, so that what it
    // does is done once the key is handled: the text of both pages, and the permission word,
    // read once the first page is on screen.
    QTRY_VERIFY(view->pageText(0) && view->pageText(1));
    // Only the forbidden row has a changed answer to wait for. Pressing the keys before it is
    // known would test the timing and not the permission.
    if (!copies)
        QTRY_VERIFY(!view->isCopyAllowed());
    clipboard.setText("earlier");
    clipboard.writes = 0;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    if (copies) {
        QTRY_COMPARE(clipboard.writes, 1);
        QCOMPARE(clipboard.text(), kFirstLine + kSecondLine);
    } else {
        // A write that must not happen cannot be waited for. The plain comparison is enough
        // because of the waits above, and "earlier" shows that the old content survived.
        QCOMPARE(clipboard.writes, 0);
        QCOMPARE(clipboard.text(), QString("earlier"));
    }
}

void TestViewTextSelection::selectionMenu()
{
    openTwoPages();
    const QPoint onText = overCharacter(0, 2).toPoint();
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, onText);
    PopupMenu* menu = window->findChild<PopupMenu*>();
    QVERIFY(menu);
    // With nothing selected there is nothing to copy, so "Copy" is left out.
    QCOMPARE(labelsOf(menu), QStringList{"Select all"});
    QVERIFY(menu->choose(0));
    QTRY_VERIFY(view->selection().isAll());
    QTRY_VERIFY(!window->findChild<PopupMenu*>());

    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, onText);
    menu = window->findChild<PopupMenu*>();
    QVERIFY(menu);
    // Once everything is selected, "Select all" is dropped. The right click itself has left the
    // selection in place, as the copy of both lines below confirms.
    QCOMPARE(labelsOf(menu), QStringList{"Copy"});
    QVERIFY(menu->choose(0));
    QTRY_COMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), kFirstLine + kSecondLine);
    QTRY_VERIFY(!window->findChild<PopupMenu*>());

    // Part of the text selected: both entries.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, onText);
    // The right click falls on the word just selected and keeps it; otherwise only "Select all"
    // would be offered.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, onText);
    menu = window->findChild<PopupMenu*>();
    QVERIFY(menu);
    QCOMPARE(labelsOf(menu), (QStringList{"Copy", "Select all"}));
    // Closes the menu without choosing, so the test does not leave it open.
    menu->dismiss();
    QTRY_VERIFY(!window->findChild<PopupMenu*>());
}

void TestViewTextSelection::noSelectionMenuAwayFromText()
{
    openTwoPages();
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier,
                      view->navigator().transform().toScreen(QPointF(150, 130)).toPoint());
    // Lets pending events run, so that a menu opened with a delay would be there to be found.
    QCoreApplication::processEvents();
    QVERIFY(!window->findChild<PopupMenu*>());
}

void TestViewTextSelection::pagesTextIsExposedToAccessibility()
{
    openTwoPages();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Document);
    QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    const QString all = text->text(0, text->characterCount());
    // Here the pages are joined with a line break, unlike in a copy, where they follow each other
    // directly.
    QCOMPARE(all, view->pageText(0)->text + "\n" + view->pageText(1)->text);
    QVERIFY(all.contains(kFirstLine));
    QVERIFY(all.contains(kSecondLine));
    QCOMPARE(text->selectionCount(), 0);

    const int epsilon = indexOf(1, "epsilon");
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, overCharacter(1, epsilon).toPoint());
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    // Fills in offsets into the joined text of both pages, with `end` one past the last character,
    // so end - start is the word's length.
    text->selection(0, &start, &end);
    QCOMPARE(all.mid(start, end - start), QString("epsilon"));
    // The box of a character, on screen, holds the point that finds it again.
    const int offset = int(view->pageText(0)->text.size()) + 1 + epsilon;
    const QRect box = text->characterRect(offset);
    QVERIFY(!box.isEmpty());
    // A round trip through both conversions: offset to rectangle, then the rectangle's centre back
    // to the offset.
    QCOMPARE(text->offsetAtPoint(box.center()), offset);
}

QTEST_MAIN(TestViewTextSelection)
#include "tst_view_text_selection.moc"
