// The documents open in the engine: shared by path while their file is unchanged, closed with
// their last reference, and given up only after two helpers ended on them in one episode.

#include "engine/client/document_table.h"

#include <QTest>

namespace {
DocumentTable::Document& addDocument(DocumentTable& table, quint64 id, const QString& key)
{
    return table.add(id, key, UniqueFd(), FileVersion{1, 2, 3, 4, 5}, 10, PdfPageInfo{QSizeF(612, 792), 0, true});
}
}  // namespace

class TestDocumentTable : public QObject {
    Q_OBJECT

private slots:
    void aDocumentIsSharedByItsPathUntilItsFileChanges();
    void theLastReferenceClosesIt();
    void faultsWhileReopeningCountPerEpisode();
    void aPageIsGivenUpAfterEndingTwoHelpers();
};

void TestDocumentTable::aDocumentIsSharedByItsPathUntilItsFileChanges()
{
    DocumentTable table;
    addDocument(table, 7, QStringLiteral("/a.pdf"));
    QCOMPARE(table.idForKey(QStringLiteral("/a.pdf")), std::optional<quint64>(7));
    QVERIFY(!table.idForKey(QStringLiteral("/b.pdf")));
    table.stopSharing(QStringLiteral("/a.pdf"));
    QVERIFY(!table.idForKey(QStringLiteral("/a.pdf")));
    QVERIFY(table.find(7));  // those who hold it keep it
    // The file opened anew under the same path is another document; the older one going does
    // not take the path from it.
    addDocument(table, 8, QStringLiteral("/a.pdf"));
    table.find(7)->references = 1;
    bool openInHelper = false;
    QVERIFY(table.release(7, openInHelper));
    QCOMPARE(table.idForKey(QStringLiteral("/a.pdf")), std::optional<quint64>(8));
}

void TestDocumentTable::theLastReferenceClosesIt()
{
    DocumentTable table;
    addDocument(table, 7, QStringLiteral("/a.pdf")).references = 2;
    bool openInHelper = false;
    QVERIFY(!table.release(7, openInHelper));
    QVERIFY(table.find(7));
    QVERIFY(table.release(7, openInHelper));
    QVERIFY(openInHelper);
    QVERIFY(!table.find(7));
    QVERIFY(!table.idForKey(QStringLiteral("/a.pdf")));
    QVERIFY(!table.release(7, openInHelper));  // a release of a document gone is nothing
    QCOMPARE(table.count(), 0);
}

void TestDocumentTable::faultsWhileReopeningCountPerEpisode()
{
    DocumentTable table;
    DocumentTable::Document& document = addDocument(table, 7, QStringLiteral("/a.pdf"));
    table.markAllClosedInHelper();
    QVERIFY(!document.openInHelper);
    QVERIFY(!table.noteReopenFault(document));
    table.noteReopened(document, true);
    QVERIFY(document.openInHelper);
    // One more fault in a later episode is the first of that episode.
    table.markAllClosedInHelper();
    QVERIFY(!table.noteReopenFault(document));
    QVERIFY(!document.lost);
    QVERIFY(table.noteReopenFault(document));
    QVERIFY(document.lost);
}

void TestDocumentTable::aPageIsGivenUpAfterEndingTwoHelpers()
{
    DocumentTable table;
    DocumentTable::Document& document = addDocument(table, 7, QStringLiteral("/a.pdf"));
    QVERIFY(!table.noteRenderFault(document, 3));
    QVERIFY(!table.noteRenderFault(document, 4));
    QVERIFY(table.noteRenderFault(document, 3));
    QVERIFY(document.brokenPages.contains(3));
    QVERIFY(!document.brokenPages.contains(4));
    // A reopen that shows another file loses the document.
    table.noteReopened(document, false);
    QVERIFY(document.lost);
}

QTEST_GUILESS_MAIN(TestDocumentTable)
#include "tst_document_table.moc"
