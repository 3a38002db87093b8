#include "document_view/file_change_rule.h"
#include "document_view/open_failure_text.h"
#include "document_view/pdf_document_view.h"
#include "engine/api/pdf_open_failure.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "platform/native_path.h"
#include "support/document_view_test_seam.h"
#include "support/document_view_wiring.h"
#include "support/fake_document_engine.h"
#include "support/fakes.h"
#include "support/file_times.h"
#include "support/native_name_files.h"
#include "support/pdf_fixtures.h"
#include "support/test_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <memory>

// A file that changes on disk while the view shows it: rewritten in place, replaced by a rename,
// deleted, written in parts with pauses. The settle wait and the grace of a version that does not
// open run on the view's clock, which the tests step; they look at the file through the view's
// watch when they choose, after the system's watcher has noticed the change.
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
    void aRewriteThatPausesKeepsThePlace_data();
    void aRewriteThatPausesKeepsThePlace();
    void aPageOfTheNewVersionThatDrawsNothingIsNotTheOldPage();
    void aFileThatDidNotOpenAtFirstIsShownOnceItOpens();

    // On the real engine.
    void theFileIsShownAsItIsNow_data();
    void theFileIsShownAsItIsNow();
    void aFileWrittenInPartsIsShownOnceWholeWhereTheReaderStood_data();
    void aFileWrittenInPartsIsShownOnceWholeWhereTheReaderStood();
    void aDeletedFileStaysShown();

private:
    struct ReadyReport {
        qint64 pageCount;
        double zoom;
    };

    void createView(DocumentEngine& engine);
    // Opens `path` on the fake engine as `pageCount` pages and draws every page in view `color`,
    // on page `pageNumber`.
    void showOnTheFake(const QString& path, int pageCount, int pageNumber, QColor color);
    // Pages labelled "<word> page <n>"; `byHand`: by PdfFixtures::textPages.
    QString labelled(const QString& name, int pageCount, const QString& word, bool byHand = false);
    // Replaces `path`'s contents with `source`'s, in place or by renaming a copy over it.
    bool replace(const QString& path, const QString& source, bool inPlace);
    static bool writeInPlace(const QString& path, const QByteArray& contents);
    // Has the view's watch notice the change and lets it settle on the view's clock.
    void letTheChangeSettle();
    // Answers every render the fake engine has been asked for with `color`; true once none was left.
    bool drawAll(QColor color);
    // The text of the pages in view, the clock stepped past the view's rest on them so that it
    // reads them.
    QString restedText();
    QRgb pixelAtTheCentre() const { return view->grab().toImage().pixel(view->width() / 2, view->height() / 2); }

    PdfFixtures fixtures;
    qint64 now = 0;
    DocumentViewHandle handle;
    FakePlatform platform;  // what the view copies to and opens the failure display's link with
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

QString TestViewFileChanges::restedText()
{
    now += TextReadRest::kRestMs;
    PdfDocumentViewTestSeam::lookAtTextRest(*view);
    return view->visibleText();
}

void TestViewFileChanges::createView(DocumentEngine& engine)
{
    view = std::make_unique<PdfDocumentView>(engine, platform.clipboard, platform.urlOpener);
    PdfDocumentViewTestSeam::setClock(*view, [this] { return now; });
    wireHandle(handle, *view);
    view->resize(1000, 800);
    view->setReportCallbacks(
        [this](qint64 count, double zoom) {
            ready.append({count, zoom});
        },
        [this](qint64 page) { pageReports.append(page); });
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

QString TestViewFileChanges::labelled(const QString& name, int pageCount, const QString& word, bool byHand)
{
    QStringList labels;
    QList<PdfFixturePage> pages;
    for (int page = 1; page <= pageCount; ++page) {
        labels.append(QStringLiteral("%1 page %2").arg(word).arg(page));
        pages.append({QSizeF(595, 842), {labels.last()}});
    }
    return byHand ? fixtures.textPages(name, labels) : fixtures.write(name, pages);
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
    QTest::newRow("rewritten in place with its size, its times set back") << "same-stamp";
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
    if (change == "same-stamp") {
        QFile shown(path);
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QByteArray contents = shown.readAll();
        contents[contents.size() / 2] = char(contents[contents.size() / 2] ^ 1);  // one byte changed
        QVERIFY(rewriteKeepingTimes(path, contents));
    } else {
        QVERIFY(replace(path, other, change == "rewrite" || change == "recreate"));
    }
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

void TestViewFileChanges::showOnTheFake(const QString& path, int pageCount, int pageNumber, QColor color)
{
    createView(*fake);
    view->setDocument(path, 1);
    QCOMPARE(fake->opens.size(), 1);
    fake->opens[0]->addResult(FakeDocumentEngine::openResult(pageCount));
    fake->opens[0]->finish();
    QTRY_VERIFY(handle.viewReady());
    handle.showPage(pageNumber);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), pageNumber);
    QTRY_VERIFY(drawAll(color));
    QTRY_COMPARE(pixelAtTheCentre(), color.rgb());
}

// A writer that pauses for longer than the settle wait (TeX and many exporters write in chunks):
// the half-written version settles and does not open. The pages of the version before stay
// where the reader stands, zoom and all; only a file that stays unopenable for 5 s after its last
// change shows the failure, and a version that opens after that still comes back there.
void TestViewFileChanges::aRewriteThatPausesKeepsThePlace_data()
{
    QTest::addColumn<QByteArray>("firstPart");
    QTest::addColumn<qint64>("pauseMs");  // from the first part to the rest
    QTest::newRow("half written, a 0.6 s pause") << QByteArray("%PDF-1.7 the first half") << qint64(600);
    QTest::newRow("half written, a pause just short of the grace")
        << QByteArray("%PDF-1.7 the first half") << FileChangeRule::kUnopenableGraceMs - 1;
    QTest::newRow("emptied, copied back 2 s later") << QByteArray() << qint64(2000);
    QTest::newRow("half written, a pause of the grace: the failure, then back")
        << QByteArray("%PDF-1.7 the first half") << FileChangeRule::kUnopenableGraceMs;
    QTest::newRow("emptied, copied back 7 s later: the failure, then back") << QByteArray() << qint64(7000);
}

void TestViewFileChanges::aRewriteThatPausesKeepsThePlace()
{
    QFETCH(QByteArray, firstPart);
    QFETCH(qint64, pauseMs);
    const bool failureShows = pauseMs >= FileChangeRule::kUnopenableGraceMs;
    const QString path = fixtures.uniform(QStringLiteral("paused-%1-%2.pdf").arg(firstPart.size()).arg(pauseMs), 30);
    showOnTheFake(path, 30, 20, Qt::red);
    handle.stepZoomIn();
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_VERIFY(drawAll(Qt::red));
    QTRY_COMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    const double zoom = view->navigator().zoom();
    const QRectF before = view->navigator().visibleArea();
    const qsizetype readyBefore = ready.size();

    const qint64 changedAt = now;
    QVERIFY(writeInPlace(path, firstPart));
    letTheChangeSettle();
    QCOMPARE(fake->opens.size(), 2);
    const PdfOpenFailure failure = pdfOpenFailure(PdfiumError::Format);
    fake->opens[1]->addResult(PdfOpenResult{nullptr, failure, 0, PdfPageInfo()});
    fake->opens[1]->finish();
    QTRY_VERIFY(view->fileWatch().isUnopenable());
    // The reader reads on meanwhile: where they stand then is where the file comes back.
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, -2400), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    const QRectF standing = view->navigator().visibleArea();
    QVERIFY(standing.top() > before.top());
    const int page = view->navigator().currentPage().value_or(-1);
    QTRY_COMPARE(pageReports.last(), page);
    QTRY_VERIFY(drawAll(Qt::red));
    const qsizetype pageReportsBefore = pageReports.size();

    // Within the grace: the version before, as the reader left it, and nothing told.
    now = changedAt + qMin(pauseMs, FileChangeRule::kUnopenableGraceMs - 1);
    view->fileWatch().check();
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(!view->failureWidget());
    QVERIFY(handle.viewReady());
    QCOMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    QCOMPARE(view->navigator().visibleArea(), standing);
    QCOMPARE(view->navigator().currentPage().value_or(-1), page);
    QCOMPARE(ready.size(), readyBefore);
    QCOMPARE(pageReports.size(), pageReportsBefore);

    if (failureShows) {
        now = changedAt + FileChangeRule::kUnopenableGraceMs;
        view->fileWatch().check();
        QCOMPARE(view->state(), PdfDocumentView::State::Failed);
        QCOMPARE(view->failureText(), openFailureText(failure));
        QVERIFY(view->failureWidget() && view->failureWidget()->isVisible());
        QVERIFY(!handle.viewReady());
        QCOMPARE(ready.last().pageCount, 0);
        QCOMPARE(pageReports.last(), 1);
        now = changedAt + pauseMs;
    }

    QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 the first half and the rest")));
    letTheChangeSettle();
    QCOMPARE(fake->opens.size(), 3);
    fake->opens[2]->addResult(FakeDocumentEngine::openResult(32));
    fake->opens[2]->finish();
    QTRY_COMPARE(view->pageCount(), 32);
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(!view->failureWidget());
    QVERIFY(handle.viewReady());
    QCOMPARE(view->navigator().currentPage().value_or(-1), page);
    QCOMPARE(view->navigator().zoom(), zoom);
    QCOMPARE(view->navigator().visibleArea(), standing);
    QTRY_COMPARE(ready.size(), readyBefore + (failureShows ? 2 : 1));
    QCOMPARE(ready.last().pageCount, 32);
    QCOMPARE(ready.last().zoom, zoom);
    QTRY_COMPARE(pageReports.last(), page);
    if (!failureShows)  // the version before is painted until the new images come
        QCOMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    QTRY_VERIFY(drawAll(Qt::blue));
    QTRY_COMPARE(pixelAtTheCentre(), qRgb(0, 0, 255));
    // The grace is over with the version that opened: nothing more follows.
    now += 60000;
    view->fileWatch().check();
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
}

// Once the file has changed, every image on screen comes from the version that opened: a page
// whose new image cannot be drawn shows white, not the page as it was.
void TestViewFileChanges::aPageOfTheNewVersionThatDrawsNothingIsNotTheOldPage()
{
    const QString path = fixtures.uniform(QStringLiteral("draws-nothing.pdf"), 10);
    showOnTheFake(path, 10, 3, Qt::red);
    QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 rewritten")));
    letTheChangeSettle();
    const int rendersBefore = fake->renders.size();
    fake->opens[1]->addResult(FakeDocumentEngine::openResult(10));
    fake->opens[1]->finish();
    QTRY_VERIFY(fake->renders.size() > rendersBefore);
    QCOMPARE(pixelAtTheCentre(), qRgb(255, 0, 0));
    QTRY_VERIFY(([this] {
        bool failedOne = false;
        for (int index : fake->pendingRenders()) {
            fake->failRender(index);
            failedOne = true;
        }
        return !failedOne;
    }()));
    QTRY_COMPARE(pixelAtTheCentre(), qRgb(255, 255, 255));
    for (int pageIndex : view->images().pageIndices()) {
        const PageImages* images = view->images().find(pageIndex);
        QVERIFY(!images->previewStale && !images->partialStale);
    }
}

// A file that failed to open when it was set has no place to come back to: once it opens it is
// shown as a first open is. The failure display stays while the new version is opening, and a
// version that fails too shows its own failure.
void TestViewFileChanges::aFileThatDidNotOpenAtFirstIsShownOnceItOpens()
{
    const QString path = fixtures.uniform(QStringLiteral("not-at-first.pdf"), 3);
    createView(*fake);
    view->setDocument(path, 1);
    fake->opens[0]->addResult(PdfOpenResult{nullptr, pdfOpenFailure(PdfiumError::Format), 0, PdfPageInfo()});
    fake->opens[0]->finish();
    QTRY_COMPARE(view->state(), PdfDocumentView::State::Failed);

    QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 still broken")));
    letTheChangeSettle();
    QCOMPARE(fake->opens.size(), 2);
    QVERIFY(view->failureWidget() && view->failureWidget()->isVisible());
    const PdfOpenFailure password = pdfOpenFailure(PdfiumError::Password);
    fake->opens[1]->addResult(PdfOpenResult{nullptr, password, 0, PdfPageInfo()});
    fake->opens[1]->finish();
    QTRY_COMPARE(view->failureText(), openFailureText(password));
    QCOMPARE(view->state(), PdfDocumentView::State::Failed);

    QVERIFY(writeInPlace(path, QByteArray("%PDF-1.7 mended at last")));
    letTheChangeSettle();
    QCOMPARE(fake->opens.size(), 3);
    QVERIFY(view->failureWidget() && view->failureWidget()->isVisible());
    fake->opens[2]->addResult(FakeDocumentEngine::openResult(5));
    fake->opens[2]->finish();
    QTRY_VERIFY(handle.viewReady());
    QVERIFY(!view->failureWidget());
    QCOMPARE(view->navigator().currentPage().value_or(-1), 1);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.last().pageCount, 5);
}

void TestViewFileChanges::theFileIsShownAsItIsNow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("standingOnPage");
    QTest::addColumn<int>("newPageCount");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<QByteArray>("name");  // the shown file's name, bytes that are not all UTF-8 too
    QTest::newRow("rewritten in place with more pages") << "rewrite" << 4 << 12 << 4 << QByteArray("in-place.pdf");
    QTest::newRow("replaced by a rename with the same pages") << "rename" << 4 << 10 << 4 << QByteArray("renamed.pdf");
    QTest::newRow("replaced by a rename with fewer pages: the last one")
        << "rename" << 8 << 3 << 3 << QByteArray("fewer.pdf");
    QTest::newRow("in place, bad bytes in the name") << "rewrite" << 4 << 12 << 4 << QByteArray("in-place\xff\xfe.pdf");
    QTest::newRow("by a rename, bad bytes in the name")
        << "rename" << 4 << 10 << 4 << QByteArray("renamed\xff\xfe.pdf");
    // Page 1 was drawn, and page 4 read, from the version before; every page is the new one's.
    QTest::newRow("rewritten in place with its size, its times set back")
        << "same-stamp" << 4 << 10 << 4 << QByteArray("same-stamp.pdf");
}

void TestViewFileChanges::theFileIsShownAsItIsNow()
{
    QFETCH(QString, change);
    QFETCH(int, standingOnPage);
    QFETCH(int, newPageCount);
    QFETCH(int, pageAfter);
    QFETCH(QByteArray, name);
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).left(24).replace(QLatin1Char(' '), QLatin1Char('-'));
    // The same size for the same page count takes files written out by hand.
    const bool sameSize = change == "same-stamp";
    const QString path =
        renameToBytes(labelled(tag + QStringLiteral(".pdf"), 10, QStringLiteral("old"), sameSize), name);
    const QString newer = labelled(tag + QStringLiteral("-new.pdf"), newPageCount, QStringLiteral("new"), sameSize);
    QVERIFY(!path.isEmpty() && !newer.isEmpty());
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("old page 1")), 30000);
    handle.showPage(standingOnPage);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), standingOnPage);
    const QString oldLabel = QStringLiteral("old page %1").arg(standingOnPage);
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(oldLabel), 30000);
    const double zoom = view->navigator().zoom();

    if (change == "same-stamp") {
        QFile from(newer);
        QVERIFY(from.open(QIODevice::ReadOnly));
        const QByteArray contents = from.readAll();
        QCOMPARE(contents.size(), QFileInfo(path).size());
        QVERIFY(rewriteKeepingTimes(path, contents));
    } else {
        QVERIFY(replace(path, newer, change == "rewrite"));
    }
    letTheChangeSettle();
    const QString newLabel = QStringLiteral("new page %1").arg(pageAfter);
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(newLabel), 30000);
    QCOMPARE(view->pageCount(), newPageCount);
    QCOMPARE(view->navigator().currentPage().value_or(-1), pageAfter);
    QCOMPARE(view->navigator().zoom(), zoom);
    QVERIFY(handle.viewReady());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), pageAfter);
    // A page count that changed is reported as for an open; one that did not, not at all.
    QCOMPARE(ready.size(), newPageCount == 10 ? 1 : 2);
    QCOMPARE(ready.last().pageCount, newPageCount);
    // Back on page 1, drawn from the version before: it is the new one's too.
    handle.showPage(1);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("new page 1")), 30000);
    QVERIFY(!view->visibleText().contains(QStringLiteral("old page")));
    view.reset();
    QVERIFY(!renameToBytes(path, tag.toLatin1() + ".pdf").isEmpty());  // a name the fixtures' folder can remove
}

// The file is written in two parts with a pause between them, longer than the settle wait, so
// the first part settles and does not open; the real engine reads it. The view keeps showing
// the version before where the reader stands, and once the file is whole shows it there; a pause
// past the grace shows the failure in between.
void TestViewFileChanges::aFileWrittenInPartsIsShownOnceWholeWhereTheReaderStood_data()
{
    QTest::addColumn<QString>("firstPart");
    QTest::addColumn<qint64>("pauseMs");
    QTest::newRow("the first half, a 0.6 s pause") << "half" << qint64(600);
    QTest::newRow("emptied, copied back 2 s later") << "empty" << qint64(2000);
    QTest::newRow("the first half, a 6 s pause: the failure, then back") << "half" << qint64(6000);
    QTest::newRow("plain text, then the file after 6 s: the failure, then back") << "text" << qint64(6000);
}

void TestViewFileChanges::aFileWrittenInPartsIsShownOnceWholeWhereTheReaderStood()
{
    QFETCH(QString, firstPart);
    QFETCH(qint64, pauseMs);
    const bool failureShows = pauseMs >= FileChangeRule::kUnopenableGraceMs;
    const QString tag = QStringLiteral("parts-%1-%2").arg(firstPart).arg(pauseMs);
    const QString path = labelled(tag + QStringLiteral(".pdf"), 6, QStringLiteral("old"));
    const QString whole = labelled(tag + QStringLiteral("-whole.pdf"), 7, QStringLiteral("new"));
    QVERIFY(!path.isEmpty() && !whole.isEmpty());
    QFile wholeFile(whole);
    QVERIFY(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray contents = wholeFile.readAll();
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    handle.showPage(4);
    now += 1000;
    QTRY_VERIFY(!view->navigator().isMoveRunning());
    QTRY_COMPARE(pageReports.value(pageReports.size() - 1), 4);
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("old page 4")), 30000);
    const QRectF standing = view->navigator().visibleArea();

    const qint64 changedAt = now;
    const QByteArray part = firstPart == "half"    ? contents.left(contents.size() / 2)
                            : firstPart == "empty" ? QByteArray()
                                                   : QByteArray("This is plain text, not a PDF.\n");
    QVERIFY(writeInPlace(path, part));
    letTheChangeSettle();
    QTRY_VERIFY_WITH_TIMEOUT(view->fileWatch().isUnopenable(), 30000);
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(handle.viewReady());
    QCOMPARE(view->navigator().visibleArea(), standing);
    QVERIFY(view->visibleText().contains(QStringLiteral("old page 4")));
    QCOMPARE(ready.size(), 1);

    if (failureShows) {
        now = changedAt + FileChangeRule::kUnopenableGraceMs;
        view->fileWatch().check();
        QCOMPARE(view->state(), PdfDocumentView::State::Failed);
        QVERIFY(view->failureText().startsWith(openFailureText(pdfOpenFailure(PdfiumError::Format)).left(20)));
        QVERIFY(!handle.viewReady());
        QCOMPARE(ready.last().pageCount, 0);
        QCOMPARE(pageReports.last(), 1);
    }
    now = changedAt + pauseMs;
    view->fileWatch().check();
    QCOMPARE(view->state(), failureShows ? PdfDocumentView::State::Failed : PdfDocumentView::State::Open);

    QVERIFY(writeInPlace(path, contents));
    letTheChangeSettle();
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("new page 4")), 30000);
    QCOMPARE(view->state(), PdfDocumentView::State::Open);
    QVERIFY(!view->failureWidget());
    QVERIFY(handle.viewReady());
    QCOMPARE(view->pageCount(), 7);
    QCOMPARE(view->navigator().currentPage().value_or(-1), 4);
    QCOMPARE(view->navigator().visibleArea(), standing);
    QTRY_COMPARE(ready.size(), failureShows ? 3 : 2);
    QCOMPARE(ready.last().pageCount, 7);
    QTRY_COMPARE(pageReports.last(), 4);
}

void TestViewFileChanges::aDeletedFileStaysShown()
{
    const QString path = labelled(QStringLiteral("deleted.pdf"), 5, QStringLiteral("old"));
    createView(testEngine());
    view->setDocument(path, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("old page 1")), 30000);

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
    QTRY_VERIFY_WITH_TIMEOUT(restedText().contains(QStringLiteral("old page 5")), 30000);
    QCOMPARE(ready.size(), 1);
}

QTEST_MAIN(TestViewFileChanges)
#include "tst_view_file_changes.moc"
