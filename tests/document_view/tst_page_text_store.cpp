#include "document_view/page_text_store.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(PdfPermissions)
Q_DECLARE_METATYPE(TextSelection)

// The store against an engine that answers when the test says so.
class TestPageTextStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachPageIsReadOnce();
    void copyWaitsForTheTextsAndTheWord_data();
    void copyWaitsForTheTextsAndTheWord();
    void aCopyReadsOnlyThePagesItLacks();
    void newerCopyReplacesTheWaitingOne();
    void answersForAnEarlierDocumentAreDropped();
    void aLineEndHyphenIsCopiedAsAHyphen();
    void aSelectionIsOfferedForAMiddleClick_data();
    void aSelectionIsOfferedForAMiddleClick();
    void aCopyAndAnOfferWaitSideBySide();

private:
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<FakeDocumentEngine> engine;
    std::unique_ptr<PageTextStore> store;
    FakeClipboard clipboard;
};

void TestPageTextStore::init()
{
    clipboard = FakeClipboard();
    engine = std::make_unique<FakeDocumentEngine>();
    store = std::make_unique<PageTextStore>(*engine, clipboard);
    store->setDocument(FakeDocumentEngine::document(3));
}

void TestPageTextStore::cleanup()
{
    store.reset();
}

void TestPageTextStore::eachPageIsReadOnce()
{
    QSignalSpy arrived(store.get(), &PageTextStore::textArrived);
    store->request(1);
    store->request(1);
    store->request(3);  // past the end
    store->request(-1);
    QCOMPARE(engine->textReads.size(), 1);
    QVERIFY(!store->text(1));
    engine->finishTextRead(0, "Beta");
    settle();
    QCOMPARE(store->text(1)->text, QString("Beta"));
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first().first().toInt(), 1);
    store->request(1);
    QCOMPARE(engine->textReads.size(), 1);
}

void TestPageTextStore::copyWaitsForTheTextsAndTheWord_data()
{
    QTest::addColumn<PdfPermissions>("permissions");
    QTest::addColumn<bool>("permissionReadFails");
    QTest::addColumn<bool>("secondBatchFails");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QString>("text");
    QTest::newRow("not encrypted") << PdfPermissions::notEncrypted() << false << false << true << "AlphaBetaGamma";
    QTest::newRow("word allows copying") << PdfPermissions::of(0xFFFFFFFC) << false << false << true
                                         << "AlphaBetaGamma";
    QTest::newRow("word forbids copying") << PdfPermissions::of(0xFFFFFFEC) << false << false << false << "earlier";
    // The module that reads the word is missing, or the file's structure does not parse.
    QTest::newRow("permissions unknown: refused") << PdfPermissions::unknown() << false << false << false << "earlier";
    QTest::newRow("permission read fails: refused")
        << PdfPermissions::notEncrypted() << true << false << false << "earlier";
    QTest::newRow("a batch cannot be read: its first page is left out")
        << PdfPermissions::notEncrypted() << false << true << true << "AlphaGamma";
}

// A copy reads the pages it covers as plain text, without boxes, in batches: the engine may
// answer fewer pages than asked for, and the store asks again from the first page it lacks.
void TestPageTextStore::copyWaitsForTheTextsAndTheWord()
{
    QFETCH(PdfPermissions, permissions);
    QFETCH(bool, permissionReadFails);
    QFETCH(bool, secondBatchFails);
    QFETCH(bool, copies);
    QFETCH(QString, text);
    clipboard.setText("earlier");
    clipboard.writes = 0;

    store->copy(TextSelection::everything());
    QCOMPARE(engine->textReads.size(), 0);  // no character boxes are read for a copy
    QCOMPARE(engine->permissionReads.size(), 1);
    QCOMPARE(engine->plainTextReads.size(), 1);
    QCOMPARE(engine->plainTextReads[0].firstPageIndex, 0);
    QCOMPARE(engine->plainTextReads[0].lastPageIndex, 2);
    if (permissionReadFails)
        engine->failPermissionRead(0);
    else
        engine->finishPermissionRead(0, permissions);
    settle();
    QCOMPARE(store->isCopyAllowed(), copies);
    engine->finishPlainTextRead(0, {"Alpha"});
    settle();
    QCOMPARE(clipboard.writes, 0);
    if (!copies) {
        // Refused: nothing more is read for it, and the clipboard keeps what it had.
        QCOMPARE(engine->plainTextReads.size(), 1);
        QCOMPARE(clipboard.text(), text);
        return;
    }
    QCOMPARE(engine->plainTextReads.size(), 2);
    QCOMPARE(engine->plainTextReads[1].firstPageIndex, 1);
    QCOMPARE(engine->plainTextReads[1].lastPageIndex, 2);
    if (secondBatchFails) {
        engine->failPlainTextRead(1);
        settle();
        QCOMPARE(clipboard.writes, 0);
        QCOMPARE(engine->plainTextReads.size(), 3);
        QCOMPARE(engine->plainTextReads[2].firstPageIndex, 2);
        engine->finishPlainTextRead(2, {"Gamma"});
    } else {
        engine->finishPlainTextRead(1, {"Beta", "Gamma"});
    }
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), text);
    QCOMPARE(engine->textReads.size(), 0);
}

// Pages whose text was read with boxes (the ends of a selection made with the pointer) are
// not read again; a second copy reads nothing.
void TestPageTextStore::aCopyReadsOnlyThePagesItLacks()
{
    store->request(0);
    store->request(2);
    engine->finishTextRead(0, "Alpha");
    engine->finishTextRead(1, "Gamma");
    settle();
    const TextSelection selection = TextSelection::between({2, 2}, {0, 3});
    store->copy(selection);
    QCOMPARE(engine->plainTextReads.size(), 1);
    QCOMPARE(engine->plainTextReads[0].firstPageIndex, 1);
    QCOMPARE(engine->plainTextReads[0].lastPageIndex, 2);
    engine->finishPermissionRead(0, PdfPermissions::notEncrypted());
    engine->finishPlainTextRead(0, {"Beta"});
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("haBetaGa"));

    store->copy(TextSelection::between({1, 0}, {1, 2}));
    settle();
    QCOMPARE(engine->plainTextReads.size(), 1);
    QCOMPARE(engine->permissionReads.size(), 1);
    QCOMPARE(clipboard.writes, 2);
    QCOMPARE(clipboard.text(), QString("Be"));
}

void TestPageTextStore::newerCopyReplacesTheWaitingOne()
{
    store->copy(TextSelection::everything());
    store->copy(TextSelection::between({0, 1}, {0, 3}));
    QCOMPARE(engine->permissionReads.size(), 1);
    QCOMPARE(engine->plainTextReads.size(), 1);  // one batch at a time
    engine->finishPermissionRead(0, PdfPermissions::notEncrypted());
    engine->finishPlainTextRead(0, {"Alpha", "Beta", "Gamma"});
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("lp"));
}

// The engine marks a hyphen that breaks a word at a line end with U+FFFE; the clipboard gets "-".
void TestPageTextStore::aLineEndHyphenIsCopiedAsAHyphen()
{
    store->copy(TextSelection::between({0, 0}, {0, 9}));
    engine->finishPermissionRead(0, PdfPermissions::notEncrypted());
    engine->finishPlainTextRead(0, {QString::fromUtf16(u"com\uFFFE\npile")});
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QStringLiteral("com-\npile"));
}

void TestPageTextStore::aSelectionIsOfferedForAMiddleClick_data()
{
    QTest::addColumn<TextSelection>("selection");
    QTest::addColumn<bool>("platformHasSelection");
    QTest::addColumn<PdfPermissions>("permissions");
    QTest::addColumn<QString>("offered");  // null: nothing offered
    const TextSelection part = TextSelection::between({0, 1}, {1, 2});
    QTest::newRow("a part") << part << true << PdfPermissions::notEncrypted() << "lphaBe";
    QTest::newRow("everything") << TextSelection::everything() << true << PdfPermissions::notEncrypted()
                                << "AlphaBetaGamma";
    QTest::newRow("copying forbidden") << part << true << PdfPermissions::of(0xFFFFFFEC) << QString();
    QTest::newRow("permissions unknown") << part << true << PdfPermissions::unknown() << QString();
    QTest::newRow("no primary selection on this platform")
        << part << false << PdfPermissions::notEncrypted() << QString();
    QTest::newRow("nothing selected") << TextSelection() << true << PdfPermissions::notEncrypted() << QString();
}

// A new selection goes to the primary selection as a copy goes to the clipboard, under the same
// permission; the clipboard itself is left as it was.
void TestPageTextStore::aSelectionIsOfferedForAMiddleClick()
{
    QFETCH(TextSelection, selection);
    QFETCH(bool, platformHasSelection);
    QFETCH(PdfPermissions, permissions);
    QFETCH(QString, offered);
    clipboard.selectionSupported = platformHasSelection;
    clipboard.setText("earlier");
    clipboard.writes = 0;

    store->offerAsSelection(selection);
    if (!engine->permissionReads.isEmpty())
        engine->finishPermissionRead(0, permissions);
    if (!engine->plainTextReads.isEmpty())
        engine->finishPlainTextRead(0, {"Alpha", "Beta", "Gamma"});
    settle();
    if (offered.isNull()) {
        QCOMPARE(clipboard.selectionWrites, 0);
    } else {
        QCOMPARE(clipboard.selectionWrites, 1);
        QCOMPARE(clipboard.selectionText, offered);
    }
    QCOMPARE(clipboard.writes, 0);
    QCOMPARE(clipboard.text(), QString("earlier"));
}

// A copy made while an offer still waits for its pages (or the other way round): each gets its
// own text, and the pages are read once.
void TestPageTextStore::aCopyAndAnOfferWaitSideBySide()
{
    store->offerAsSelection(TextSelection::between({2, 0}, {2, 3}));
    store->copy(TextSelection::between({0, 0}, {0, 2}));
    QCOMPARE(engine->plainTextReads.size(), 1);  // one batch at a time: the offer's first
    QCOMPARE(engine->plainTextReads[0].firstPageIndex, 2);
    engine->finishPermissionRead(0, PdfPermissions::notEncrypted());
    engine->finishPlainTextRead(0, {"Gamma"});
    settle();
    QCOMPARE(clipboard.selectionWrites, 1);
    QCOMPARE(clipboard.selectionText, QString("Gam"));
    QCOMPARE(clipboard.writes, 0);
    QCOMPARE(engine->plainTextReads.size(), 2);
    QCOMPARE(engine->plainTextReads[1].firstPageIndex, 0);
    QCOMPARE(engine->plainTextReads[1].lastPageIndex, 0);
    engine->finishPlainTextRead(1, {"Alpha"});
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("Al"));
    QCOMPARE(clipboard.selectionWrites, 1);
    QCOMPARE(engine->plainTextReads.size(), 2);
}

void TestPageTextStore::answersForAnEarlierDocumentAreDropped()
{
    store->request(0);
    store->copy(TextSelection::everything());
    QVERIFY(!engine->textReads[0].promise->isCanceled());
    store->setDocument(FakeDocumentEngine::document(1));
    // The engine is told nobody waits for the old document's page text any more.
    QVERIFY(engine->textReads[0].promise->isCanceled());
    engine->finishTextRead(0, "Old");
    engine->finishPlainTextRead(0, {"Old", "Older", "Oldest"});
    engine->finishPermissionRead(0, PdfPermissions::of(0xFFFFFFEC));  // forbids copying the old document
    settle();
    QVERIFY(!store->text(0));
    QCOMPARE(clipboard.writes, 0);
    QVERIFY(store->isCopyAllowed());  // the new document's word is not known yet
    store->request(0);                // the new document reads its own
    QCOMPARE(engine->textReads.size(), 2);
    store->copy(TextSelection::everything());
    QCOMPARE(engine->plainTextReads.size(), 2);
    QCOMPARE(engine->permissionReads.size(), 2);
}

QTEST_MAIN(TestPageTextStore)
#include "tst_page_text_store.moc"
