#include "document_view/engine/pdf_open_failure.h"
#include "document_view/file_change_rule.h"
#include "document_view/open_failure_text.h"
#include "document_view/pdf_document_view.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "platform/native_path.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QFile>
#include <QTest>
#include <cstdio>
#include <memory>

// A file that changes on disk while the view shows it: rewritten in place, replaced by a rename,
// deleted. The settle wait runs on the view's clock, which the tests step; they look at the file
// through the view's watch when they choose, after the system's watcher has noticed the change.
class TestViewFileChanges : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // On an engine that answers when the test says so.
    void aChangeIsTakenOnceItHasSettled_data();
    void aChangeIsTakenOnceItHasSettled();
    void theOldImagesStayWhereTheViewStandsUntilTheNewOnesArrive_data();
    void theOldImagesStayWhereTheViewStandsUntilTheNewOnesArrive();

    // On the real engine.
    void theFileIsShownAsItIsNow_data();
    void theFileIsShownAsItIsNow();
    void aChangedFileThatDoesNotOpenShowsTheFailureUntilItOpensAgain();
    void aDeletedFileStaysShown();

private:
    struct ReadyReport {
        qint64 pageCount;
        double zoom;
    };

    void createView(DocumentEngine& engine);
    // Pages labelled "<word> page <n>".
    QString labelled(const QString& name, int pageCount, const QString& word);
    // Replaces `path`'s contents with `source`'s, in place or by renaming a copy over it.
    bool replace(const QString& path, const QString& source, bool inPlace);
    static bool writeInPlace(const QString& path, const QByteArray& contents);
    // Has the view's watch notice the change and lets it settle on the view's clock.
    void letTheChangeSettle();
    // Answers every render the fake engine has been asked for with `color`; true once none was left.
    bool drawAll(QColor color);
    QRgb pixelAtTheCentre() const { return view->grab().toImage().pixel(view->width() / 2, view->height() / 2); }

    PdfFixtures fixtures;
    qint64 now = 0;
    DocumentViewHandle handle;
    std::unique_ptr<FakeDocumentEngine> fake;
    std::unique_ptr<PdfDocumentView> view;
    QList<ReadyReport> ready;
    QList<qint64> pageReports;
};

void TestViewFileChanges::init()
{
    QVERIFY(fixtures.isValid());
    now = 1000;
    ready.clear();
    pageReports.clear();
    fake = std::make_unique<FakeDocumentEngine>();
}

void TestViewFileChanges::cleanup()
{
    view.reset();
    fake.reset();
}

void TestViewFileChanges::createView(DocumentEngine& engine)
{
    view = std::make_unique<PdfDocumentView>(engine);
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    wireHandle(handle, *view);
    view->resize(1000, 800);
    view->setReportCallbacks([this](qint64 count, double zoom) { ready.append({count, zoom}); },
                             [this](qint64 page) { pageReports.append(page); });
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

QString TestViewFileChanges::labelled(const QString& name, int pageCount, const QString& word)
{
    QList<PdfFixturePage> pages;
    for (int page = 1; page <= pageCount; ++page)
        pages.append({QSizeF(595, 842), {QStringLiteral("%1 page %2").arg(word).arg(page)}});
    return fixtures.write(name, pages);
}

bool TestViewFileChanges::writeInPlace(const QString& path, const QByteArray& contents)
{
    return writeFileBytes(path, contents);
}

bool TestViewFileChanges::replace(const QString& path, const QString& source, bool inPlace)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = from.readAll();
    if (inPlace)
        return writeInPlace(path, contents);
    const QString staged = path + QStringLiteral(".part");
    return writeInPlace(staged, contents)
           && std::rename(nativeBytesOfPath(staged).constData(), nativeBytesOfPath(path).constData()) == 0;
}

void TestViewFileChanges::letTheChangeSettle()
{
    QTRY_VERIFY(view->fileWatch().isSettling());
    now += FileChangeRule::kSettleMs;
    view->fileWatch().check();
}

bool TestViewFileChanges::drawAll(QColor color)
{
    bool answered = false;
    for (int index : fake->pendingRenders()) {
        fake->finishRender(index, color);
        answered = true;
    }
    return !answered;
}

// The system's watcher notices each kind of change; the file is opened again 300 ms after the
// version last seen first showed, not before.
void TestViewFileChanges::aChangeIsTakenOnceItHasSettled_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten in place") << "rewrite";
    QTest::newRow("replaced by a rename") << "rename";
    QTest::newRow("replaced by a rename, then rewritten in place") << "rename-rewrite";
    QTest::newRow("deleted, then written anew") << "recreate";
}

void TestViewFileChanges::aChangeIsTakenOnceItHasSettled()
{
    QFETCH(QString, change);
    const QString path = fixtures.uniform(QStringLiteral("settle-%1.pdf").arg(change), 10);
    const QString other = fixtures.uniform(QStringLiteral("settle-%1-other.pdf").arg(change), 12);
    createView(*fake);
    view->setDocument(path, 1);
    QCOMPARE(fake->opens.size(), 1);
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(10));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    // Held open, as the engine holds the file it reads: a file replaced or deleted lives on.
    QFile held(path);
    QVERIFY(held.open(QIODevice::ReadOnly));

    if (change == "recreate") {
        QVERIFY(QFile::remove(path));
        view->fileWatch().check();
        QVERIFY(!view->fileWatch().isSettling());
    }
    QVERIFY(replace(path, other, change == "rewrite" || change == "recreate"));
    QTRY_VERIFY(view->fileWatch().isSettling());
    now += FileChangeRule::kSettleMs - 1;
    view->fileWatch().check();
    QCOMPARE(fake->opens.size(), 1);
    now += 1;
    view->fileWatch().check();
    QCOMPARE(fake->opens.size(), 2);
    // Settled and taken: the same version does not open again.
    now += 1000;
    view->fileWatch().check();
    QCOMPARE(fake->opens.size(), 2);
    QVERIFY(handle.viewReady());

    if (change == "rename-rewrite") {  // the file now under the name is the one watched
        QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 written again")));
        letTheChangeSettle();
        QCOMPARE(fake->opens.size(), 3);
    }
}

// No frame goes without the pages' images between the old file and the new one: the old images
// are painted where the view stands until the new file's images replace them.
void TestViewFileChanges::theOldImagesStayWhereTheViewStandsUntilTheNewOnesArrive_data()
{
    QTest::addColumn<int>("newPageCount");
    QTest::addColumn<int>("pageAfter");
    QTest::newRow("more pages: where the view stood") << 12 << 3;
    QTest::newRow("fewer pages: on the last one") << 2 << 2;
}

void TestViewFileChanges::theOldImagesStayWhereTheViewStandsUntilTheNewOnesArrive()
{
    QFETCH(int, newPageCount);
    QFETCH(int, pageAfter);
    const QString path = fixtures.uniform(QStringLiteral("images-%1.pdf").arg(newPageCount), 10);
    createView(*fake);
    view->setDocument(path, 1);
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(10));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    handle.showPage(3);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), 3);
    QTRY_VERIFY(drawAll(Qt::red));
    QTRY_COMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    const QRectF standing = view->navigator().visibleArea();
    const double zoom = view->navigator().zoom();

    QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 rewritten")));
    letTheChangeSettle();
    QCOMPARE(fake->opens.size(), 2);
    const int rendersBefore = fake->renders.size();
    fake->opens[1]->addResult(FakeDocumentEngine::openResult(newPageCount));
    fake->opens[1]->finish();
    QTRY_COMPARE(view->pageCount(), newPageCount);

    QCOMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    QCOMPARE(view->navigator().zoom(), zoom);
    QCOMPARE(view->navigator().currentPage().value_or(-1), pageAfter);
    if (pageAfter == 3)
        QCOMPARE(view->navigator().visibleArea(), standing);
    for (int pageIndex : view->images().pageIndices())
        QVERIFY2(pageIndex < newPageCount, "an image of a page the file no longer has");
    QVERIFY(handle.viewReady());
    // The page count changed: it is reported as for an open; the page is the one the view is on.
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(ready.last().pageCount, newPageCount);
    QTRY_COMPARE(pageReports.last(), pageAfter);

    QTRY_VERIFY(fake->renders.size() > rendersBefore);
    QTRY_VERIFY(drawAll(Qt::blue));
    QTRY_COMPARE(pixelAtTheCentre(), qRgb(0, 0, 255));
    // The old images are gone, not just covered.
    for (int pageIndex : view->images().pageIndices()) {
        const PageImages* images = view->images().find(pageIndex);
        QVERIFY(!images->previewStale && !images->partialStale);
    }
}

void TestViewFileChanges::theFileIsShownAsItIsNow_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("standingOnPage");
    QTest::addColumn<int>("newPageCount");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<QByteArray>("name");  // the shown file's name, bytes that are not all UTF-8 too
    QTest::newRow("rewritten in place with more pages") << true << 4 << 12 << 4 << QByteArray("in-place.pdf");
    QTest::newRow("replaced by a rename with the same pages") << false << 4 << 10 << 4 << QByteArray("renamed.pdf");
    QTest::newRow("replaced by a rename with fewer pages: the last one") << false << 8 << 3 << 3 << QByteArray("fewer.pdf");
    QTest::newRow("in place, bad bytes in the name") << true << 4 << 12 << 4 << QByteArray("in-place\xff\xfe.pdf");
    QTest::newRow("by a rename, bad bytes in the name") << false << 4 << 10 << 4 << QByteArray("renamed\xff\xfe.pdf");
}

void TestViewFileChanges::theFileIsShownAsItIsNow()
{
    QFETCH(bool, inPlace);
    QFETCH(int, standingOnPage);
    QFETCH(int, newPageCount);
    QFETCH(int, pageAfter);
    QFETCH(QByteArray, name);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(24).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString path = renameToBytes(labelled(tag + QStringLiteral(".pdf"), 10, QStringLiteral("old")), name);
    const QString newer = labelled(tag + QStringLiteral("-new.pdf"), newPageCount, QStringLiteral("new"));
    QVERIFY(!path.isEmpty() && !newer.isEmpty());
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    handle.showPage(standingOnPage);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), standingOnPage);
    const QString oldLabel = QStringLiteral("old page %1").arg(standingOnPage);
    QTRY_VERIFY_WITH_TIMEOUT(view->visibleText().contains(oldLabel), 30000);
    const double zoom = view->navigator().zoom();

    QVERIFY(replace(path, newer, inPlace));
    letTheChangeSettle();
    const QString newLabel = QStringLiteral("new page %1").arg(pageAfter);
    QTRY_VERIFY_WITH_TIMEOUT(view->visibleText().contains(newLabel), 30000);
    QCOMPARE(view->pageCount(), newPageCount);
    QCOMPARE(view->navigator().currentPage().value_or(-1), pageAfter);
    QCOMPARE(view->navigator().zoom(), zoom);
    QVERIFY(handle.viewReady());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), pageAfter);
    // A page count that changed is reported as for an open; one that did not, not at all.
    QCOMPARE(ready.size(), newPageCount == 10 ? 1 : 2);
    QCOMPARE(ready.last().pageCount, newPageCount);
    view.reset();
    QVERIFY(!renameToBytes(path, tag.toLatin1() + ".pdf").isEmpty());  // a name the fixtures' folder can remove
}

void TestViewFileChanges::aChangedFileThatDoesNotOpenShowsTheFailureUntilItOpensAgain()
{
    const QString path = labelled(QStringLiteral("breaks.pdf"), 5, QStringLiteral("old"));
    const QString mended = labelled(QStringLiteral("mended.pdf"), 2, QStringLiteral("new"));
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);

    QVERIFY(writeInPlace(path, QByteArray("This is plain text, not a PDF.\n")));
    letTheChangeSettle();
    QTRY_COMPARE_WITH_TIMEOUT(view->state(), PdfDocumentView::State::Failed, 30000);
    QCOMPARE(view->failureText(), openFailureText(pdfOpenFailure(PdfiumError::Format)));
    QVERIFY(view->failureWidget() && view->failureWidget()->isVisible());
    QVERIFY(!handle.viewReady());
    QCOMPARE(ready.last().pageCount, 0);
    QCOMPARE(pageReports.last(), 1);

    QVERIFY(replace(path, mended, false));
    letTheChangeSettle();
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 3, 30000);
    QCOMPARE(ready.last().pageCount, 2);
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(!view->failureWidget());
    QVERIFY(handle.viewReady());
}

void TestViewFileChanges::aDeletedFileStaysShown()
{
    const QString path = labelled(QStringLiteral("deleted.pdf"), 5, QStringLiteral("old"));
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(view->visibleText().contains(QStringLiteral("old page 1")), 30000);

    QVERIFY(QFile::remove(path));
    now += 5000;
    view->fileWatch().check();
    QVERIFY(!view->fileWatch().isSettling());
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(handle.viewReady());
    // The document is still read from the file as opened: a page not drawn yet still arrives.
    handle.showPage(5);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_VERIFY_WITH_TIMEOUT(view->visibleText().contains(QStringLiteral("old page 5")), 30000);
    QCOMPARE(ready.size(), 1);
}

QTEST_MAIN(TestViewFileChanges)
#include "tst_view_file_changes.moc"
