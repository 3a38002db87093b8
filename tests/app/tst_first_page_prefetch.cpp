// Launched with a file, the program opens it while its window is built and has the part of
// page 1 the window shows first drawn right after, asked for where the open is answered: the
// open does not wait for that draw, the window's own render of that part is that draw, and a
// launch the user leaves stops both.

#include "app/first_page_prefetch.h"
#include "engine/client/pdf_engine.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"

#include <QTest>

namespace {
const QSizeF kView(980, 747);

std::unique_ptr<PdfEngine> engineWithFaults(const QByteArray& plan)
{
    PdfEngine::Options options;
    options.helperEnvironment << "ORVALIS_PDF_HELPER_FAULTS=" + plan;
    return std::make_unique<PdfEngine>(options);
}
}  // namespace

class TestFirstPagePrefetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theOpenDoesNotWaitForPageOnesDraw();
    void theWindowsRenderOfThatPartIsTheDraw();
    void aLaunchTheUserLeavesStopsItsOpenAndDraw();

private:
    PdfFixtures _fixtures;
    QString _pages;
};

void TestFirstPagePrefetch::initTestCase()
{
#ifndef ORVALIS_HELPER_FAULTS
    QSKIP("the helper acts out faults only in builds with ORVALIS_HELPER_TEST_HOOKS");
#endif
    QVERIFY(_fixtures.isValid());
    _pages = _fixtures.uniform(QStringLiteral("pages.pdf"), 4);
    QVERIFY(!_pages.isEmpty());
}

void TestFirstPagePrefetch::theOpenDoesNotWaitForPageOnesDraw()
{
    const auto engine = engineWithFaults("slow@0:1500");
    const FirstPagePrefetch prefetch = FirstPagePrefetch::start(*engine, _pages, kView, 1.0);
    AWAIT(prefetch.opening());
    QCOMPARE(prefetch.opening().result().pageCount, 4);
    QVERIFY(!prefetch.image().isFinished());
    const std::optional<PdfPagePart> part = prefetch.part();
    QVERIFY(part);
    AWAIT(prefetch.image());
    QCOMPARE(prefetch.image().resultCount(), 1);
    const QSize expected = part->clip.isEmpty() ? part->pageImageSize : part->clip.size();
    QCOMPARE(prefetch.image().result().size(), expected);
    QCOMPARE(engine->activity().rendersAnswered, 1);
}

// The window's view opens the same file and asks for the same part: it shares the document and
// waits for the draw under way instead of drawing page 1 again.
void TestFirstPagePrefetch::theWindowsRenderOfThatPartIsTheDraw()
{
    const auto engine = engineWithFaults("slow@0:1000");
    const FirstPagePrefetch prefetch = FirstPagePrefetch::start(*engine, _pages, kView, 1.0);
    QFuture<PdfOpenResult> window = engine->open(_pages);
    AWAIT(window);
    QCOMPARE(window.result().document, prefetch.opening().result().document);
    const std::optional<PdfPagePart> part = prefetch.part();
    QVERIFY(part);
    QTRY_COMPARE(engine->activity().rendersSent, 1);
    QFuture<QImage> pageOne =
        engine->render(window.result().document, 0, part->pageImageSize, part->clip, makeCancelFlag());
    AWAIT(pageOne);
    AWAIT(prefetch.image());
    QVERIFY(!pageOne.result().isNull());
    QCOMPARE(pageOne.result().size(), prefetch.image().result().size());
    QCOMPARE(engine->activity().rendersSent, 1);
}

// The user opens another file while the launch's file opens: the open nobody waits for is
// stopped, nothing of page 1 is drawn, and the image's future ends without one.
void TestFirstPagePrefetch::aLaunchTheUserLeavesStopsItsOpenAndDraw()
{
    PdfEngine engine;
    const QString looping = _fixtures.selfListingPageTree(QStringLiteral("looping.pdf"));
    FirstPagePrefetch prefetch = FirstPagePrefetch::start(engine, looping, kView, 1.0);
    QTRY_VERIFY(engine.activity().helper != 0);
    prefetch.cancel();
    QFuture<PdfOpenResult> next = engine.open(_pages);
    AWAIT(next);
    QVERIFY(next.result().document);
    AWAIT(prefetch.image());
    QCOMPARE(prefetch.image().resultCount(), 0);
    QCOMPARE(engine.activity().rendersSent, 0);
}

QTEST_MAIN(TestFirstPagePrefetch)
#include "tst_first_page_prefetch.moc"
