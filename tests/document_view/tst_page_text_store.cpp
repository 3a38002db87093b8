#include "document_view/page_text_store.h"
#include "platform/platform_registry.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

// The store against an engine that answers when the test says so.
class TestPageTextStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachPageIsReadOnce();
    void copyWaitsForTheTextsAndTheWord_data();
    void copyWaitsForTheTextsAndTheWord();
    void newerCopyReplacesTheWaitingOne();
    void answersForAnEarlierDocumentAreDropped();
    void aLineEndHyphenIsCopiedAsAHyphen();

private:
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<FakeDocumentEngine> engine;
    std::unique_ptr<PageTextStore> store;
    FakeClipboard clipboard;
};

void TestPageTextStore::init()
{
    clipboard = FakeClipboard();
    PlatformRegistry::installClipboard(&clipboard);
    engine = std::make_unique<FakeDocumentEngine>();
    store = std::make_unique<PageTextStore>(*engine);
    store->setDocument(FakeDocumentEngine::document(3));
}

void TestPageTextStore::cleanup()
{
    store.reset();
    PlatformRegistry::installClipboard(nullptr);
}

void TestPageTextStore::eachPageIsReadOnce()
{
    QSignalSpy arrived(store.get(), &PageTextStore::textArrived);
    store->request(1);
    store->request(1);
    store->request(3);   // past the end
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
    QTest::addColumn<bool>("wordKnown");  // false: the read of the word fails
    QTest::addColumn<qint64>("word");     // -1: no word (not encrypted)
    QTest::addColumn<bool>("secondPageFails");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QString>("text");
    QTest::newRow("no permission word") << true << qint64(-1) << false << true << "AlphaBetaGamma";
    QTest::newRow("word allows copying") << true << qint64(0xFFFFFFFC) << false << true << "AlphaBetaGamma";
    QTest::newRow("word forbids copying") << true << qint64(0xFFFFFFEC) << false << false << "earlier";
    QTest::newRow("word cannot be read: nothing restricted") << false << qint64(0) << false << true
                                                              << "AlphaBetaGamma";
    QTest::newRow("a page's text cannot be read: copied without it") << true << qint64(-1) << true << true
                                                                     << "AlphaGamma";
}

void TestPageTextStore::copyWaitsForTheTextsAndTheWord()
{
    QFETCH(bool, wordKnown);
    QFETCH(qint64, word);
    QFETCH(bool, secondPageFails);
    QFETCH(bool, copies);
    QFETCH(QString, text);
    clipboard.setText("earlier");
    clipboard.writes = 0;

    store->copy(TextSelection::everything());
    QCOMPARE(engine->textReads.size(), 3);
    QCOMPARE(engine->permissionReads.size(), 1);
    engine->finishTextRead(2, "Gamma");
    engine->finishTextRead(0, "Alpha");
    if (wordKnown)
        engine->finishPermissionRead(0, word < 0 ? std::nullopt : std::optional<quint32>(quint32(word)));
    else
        engine->failPermissionRead(0);
    settle();
    QCOMPARE(clipboard.writes, 0);  // page 2's text is still being read
    if (secondPageFails)
        engine->failTextRead(1);
    else
        engine->finishTextRead(1, "Beta");
    settle();
    QCOMPARE(clipboard.writes, copies ? 1 : 0);
    QCOMPARE(clipboard.text(), text);
    QCOMPARE(store->isCopyAllowed(), copies);
}

void TestPageTextStore::newerCopyReplacesTheWaitingOne()
{
    store->copy(TextSelection::everything());
    store->copy(TextSelection::between({0, 1}, {0, 3}));
    QCOMPARE(engine->permissionReads.size(), 1);
    engine->finishPermissionRead(0, std::nullopt);
    engine->finishTextRead(0, "Alpha");
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QString("lp"));
}

// The engine marks a hyphen that breaks a word at a line end with U+FFFE; the clipboard gets "-".
void TestPageTextStore::aLineEndHyphenIsCopiedAsAHyphen()
{
    store->copy(TextSelection::between({0, 0}, {0, 9}));
    engine->finishPermissionRead(0, std::nullopt);
    engine->finishTextRead(0, QString::fromUtf16(u"com\uFFFE\npile"));
    settle();
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text(), QStringLiteral("com-\npile"));
}

void TestPageTextStore::answersForAnEarlierDocumentAreDropped()
{
    store->request(0);
    store->copy(TextSelection::everything());
    store->setDocument(FakeDocumentEngine::document(1));
    engine->finishTextRead(0, "Old");
    engine->finishPermissionRead(0, 0xFFFFFFEC);  // forbids copying the old document
    settle();
    QVERIFY(!store->text(0));
    QCOMPARE(clipboard.writes, 0);
    QVERIFY(store->isCopyAllowed());  // the new document's word is not known yet
    store->request(0);  // the new document reads its own
    QCOMPARE(engine->textReads.size(), 4);
}

QTEST_MAIN(TestPageTextStore)
#include "tst_page_text_store.moc"
