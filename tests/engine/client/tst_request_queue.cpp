// The order in which waiting requests reach the helper, which render a new one joins, and which
// requests leave the queue unanswered by the helper because nobody wants them any more.

#include "engine/client/request_queue.h"

#include <QTest>

using namespace client_job;

namespace {

// The id is what findRender goes by, while every handle shares one path and an empty callback.
// Jobs of one test therefore differ only in what the test passes on purpose.
PdfDocumentRef documentOf(quint64 id)
{
    return std::make_shared<PdfDocumentHandle>(id, QStringLiteral("/tmp/a.pdf"), 100, PdfPageInfo{}, [] {});
}

// The default cancel flag is made anew at each call, so renders built without one never share a
// flag. A test that wants to cancel a render passes its own flag and keeps a copy.
std::unique_ptr<Job> render(const PdfDocumentRef& document, int pageIndex,
                            PdfRequestPriority priority = PdfRequestPriority::Visible,
                            PdfCancelFlag cancel = makeCancelFlag())
{
    // The size and the empty rectangle are fixed here, and the findRender calls below must name
    // the same two to match. The list at the end holds one asker, a promise with its cancel flag.
    // The flag is moved in, so the parameter must not be used afterwards.
    RenderWork work{pageIndex, QSize(100, 100), QRect(), {{startedPromise<QImage>(), std::move(cancel)}}};
    return std::make_unique<Job>(priority, document, std::move(work));
}

std::unique_ptr<Job> pageSizes(const PdfDocumentRef& document, int firstPageIndex)
{
    return std::make_unique<Job>(PdfRequestPriority::PageSizes, document,
                                 PageInfosWork{firstPageIndex, 250, startedPromise<QList<PdfPageInfo>>()});
}

std::unique_ptr<Job> text(const PdfDocumentRef& document, int pageIndex)
{
    return std::make_unique<Job>(PdfRequestPriority::Text, document,
                                 TextWork{pageIndex, 5000, startedPromise<PdfPageText>()});
}

// A short name for what a job asks: "r3" a render of page 3, "s0" page sizes from 0, "t2" text.
QString nameOf(const Job& job)
{
    // The work is a variant, so at most one of these tests succeeds and their order does not
    // matter.
    if (const RenderWork* work = std::get_if<RenderWork>(&job.work))
        return QStringLiteral("r%1").arg(work->pageIndex);
    if (const PageInfosWork* work = std::get_if<PageInfosWork>(&job.work))
        return QStringLiteral("s%1").arg(work->firstPageIndex);
    if (const TextWork* work = std::get_if<TextWork>(&job.work))
        return QStringLiteral("t%1").arg(work->pageIndex);
    // Work of another kind, such as OpenWork, ends here, so an unexpected job shows up in a
    // compared list instead of being passed over.
    return QStringLiteral("?");
}

// Empties the queue through takeNext and gives the names in the order the jobs came out. The first
// callback accepts every job, and the second lets go of a job it is given without noting it, so
// such a job would be absent from the list.
QStringList drain(RequestQueue& queue)
{
    QStringList order;
    // A null pointer ends the loop. The loop owns each job for one turn only, so its name has to
    // be taken before the next call.
    while (std::unique_ptr<Job> job = queue.takeNext([](const Job&) { return true; }, [](std::unique_ptr<Job>) {}))
        order << nameOf(*job);
    return order;
}

}  // namespace

class TestRequestQueue : public QObject {
    Q_OBJECT

private slots:
    void theMostUrgentGoFirstInTheOrderAsked();
    void aRequestPutBackGoesFirstAmongItsEquals();
    void aRenderJoinsTheSameImageWaitingAtLeastAsUrgently_data();
    void aRenderJoinsTheSameImageWaitingAtLeastAsUrgently();
    void requestsNobodyWantsLeaveWithoutTheHelper();
    void tellsWhatWaits();
};

// The jobs go in almost in reverse of their urgency, so a queue that merely kept the order of
// arrival would fail.
void TestRequestQueue::theMostUrgentGoFirstInTheOrderAsked()
{
    const PdfDocumentRef document = documentOf(1);
    RequestQueue queue;
    queue.push(text(document, 2));
    queue.push(render(document, 5, PdfRequestPriority::Nearby));
    queue.push(pageSizes(document, 0));
    queue.push(render(document, 3));
    queue.push(render(document, 4));
    QVERIFY(queue.hasWaiting(PdfRequestPriority::Visible));
    // Visible comes before PageSizes, then Nearby, then Text. r3 and r4 are equally urgent and
    // keep the order in which they were pushed, while t2 was pushed first and still leaves last.
    QCOMPARE(drain(queue), (QStringList{"r3", "r4", "s0", "r5", "t2"}));
    QVERIFY(queue.isEmpty());
}

void TestRequestQueue::aRequestPutBackGoesFirstAmongItsEquals()
{
    const PdfDocumentRef document = documentOf(1);
    RequestQueue queue;
    queue.push(text(document, 1));
    queue.push(render(document, 3));
    // pushFront passes only jobs of its own priority: t9 overtakes t1, which was there before it,
    // but still waits for the visible r3.
    queue.pushFront(text(document, 9));  // a reading that gave way to the render
    QCOMPARE(drain(queue), (QStringList{"r3", "t9", "t1"}));
}

void TestRequestQueue::aRenderJoinsTheSameImageWaitingAtLeastAsUrgently_data()
{
    // The priorities travel as int and are cast back in the test, which spares the enum a metatype
    // declaration of its own.
    QTest::addColumn<int>("waiting");  // PdfRequestPriority of the render waiting
    QTest::addColumn<int>("asked");    // and of the new one
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("joins");
    QTest::newRow("as urgent") << int(PdfRequestPriority::Visible) << int(PdfRequestPriority::Visible) << 3 << true;
    QTest::newRow("more urgent") << int(PdfRequestPriority::Visible) << int(PdfRequestPriority::Nearby) << 3 << true;
    // Joining a less urgent render would make the page in view wait behind others.
    QTest::newRow("less urgent") << int(PdfRequestPriority::Nearby) << int(PdfRequestPriority::Visible) << 3 << false;
    QTest::newRow("another page") << int(PdfRequestPriority::Visible) << int(PdfRequestPriority::Visible) << 4 << false;
}

void TestRequestQueue::aRenderJoinsTheSameImageWaitingAtLeastAsUrgently()
{
    QFETCH(int, waiting);
    QFETCH(int, asked);
    QFETCH(int, pageIndex);
    QFETCH(bool, joins);
    const PdfDocumentRef document = documentOf(1);
    RequestQueue queue;
    queue.push(render(document, 3, PdfRequestPriority(waiting)));
    // The waiting render is always page 3 of document 1, so a row asking for page 4 must find
    // nothing even though size, rectangle and urgency agree.
    const Job* found = queue.findRender(1, pageIndex, QSize(100, 100), QRect(), PdfRequestPriority(asked));
    QCOMPARE(found != nullptr, joins);
    // Asking as Text, the least urgent priority used here, rules out urgency as the reason for
    // finding nothing. Only the document, or the size on the next line, can be.
    QVERIFY(!queue.findRender(2, 3, QSize(100, 100), QRect(), PdfRequestPriority::Text));  // another document
    QVERIFY(!queue.findRender(1, 3, QSize(100, 101), QRect(), PdfRequestPriority::Text));  // another size
}

// A job can become unwanted in two ways, both tried here: a render through the cancel flag of its
// asker, page sizes and texts through their cancelled future. One render and one text stay wanted,
// to show that their neighbours are left alone.
void TestRequestQueue::requestsNobodyWantsLeaveWithoutTheHelper()
{
    const PdfDocumentRef document = documentOf(1);
    const PdfCancelFlag leftTheView = makeCancelFlag();
    RequestQueue queue;
    queue.push(render(document, 1, PdfRequestPriority::Visible, leftTheView));
    queue.push(render(document, 2));
    std::unique_ptr<Job> sizes = pageSizes(document, 0);
    // The future has to be taken before the push, since the job then belongs to the queue and the
    // local pointer is null.
    QFuture<QList<PdfPageInfo>> sizesFuture = std::get<PageInfosWork>(sizes->work).infos->future();
    queue.push(std::move(sizes));
    std::unique_ptr<Job> reading = text(document, 7);
    QFuture<PdfPageText> textFuture = std::get<TextWork>(reading->work).text->future();
    queue.push(std::move(reading));
    queue.push(text(document, 8));

    // The flag is shared with the job already in the queue, so storing to it here reaches that
    // job.
    leftTheView->store(true);
    sizesFuture.cancel();  // the document was closed, say
    textFuture.cancel();
    QStringList dropped;
    // The first callback chooses, and the second receives ownership of each job taken out. In the
    // program this is the place to settle whatever a dropped job still owes; here it only notes
    // the name.
    queue.dropWhere([](const Job& job) { return isUnwanted(job); },
                    [&dropped](std::unique_ptr<Job> job) { dropped << nameOf(*job); });
    QCOMPARE(dropped, (QStringList{"r1", "s0", "t7"}));
    QCOMPARE(drain(queue), (QStringList{"r2", "t8"}));
}

// What the supervision asks of the queue: whether something more urgent than a batch under way
// waits, and whether the file of the document drawn waits to be opened anew.
void TestRequestQueue::tellsWhatWaits()
{
    const PdfDocumentRef document = documentOf(1);
    RequestQueue queue;
    queue.push(text(document, 1));
    // Only strictly more urgent jobs count: a waiting text does not interrupt a batch of texts,
    // and page sizes do not interrupt page sizes.
    QVERIFY(!queue.hasWaitingBefore(PdfRequestPriority::Text));
    queue.push(pageSizes(document, 0));
    QVERIFY(queue.hasWaitingBefore(PdfRequestPriority::Text));
    QVERIFY(!queue.hasWaitingBefore(PdfRequestPriority::PageSizes));
    // Both jobs waiting belong to a document with this very path, yet neither is an OpenWork, so
    // the answer is no.
    QVERIFY(!queue.hasOpenWaitingFor(QStringLiteral("/tmp/a.pdf")));
    // An open request carries no document, hence the null pointer, and so it is found by the path
    // in its work. The full path is what counts, not the short name before it.
    queue.push(std::make_unique<Job>(
        PdfRequestPriority::Visible, nullptr,
        OpenWork{QStringLiteral("a.pdf"), QStringLiteral("/tmp/a.pdf"), startedPromise<PdfOpenResult>()}));
    QVERIFY(queue.hasWaitingBefore(PdfRequestPriority::PageSizes));
    QVERIFY(queue.hasOpenWaitingFor(QStringLiteral("/tmp/a.pdf")));
    QVERIFY(!queue.hasOpenWaitingFor(QStringLiteral("/tmp/b.pdf")));
}

QTEST_GUILESS_MAIN(TestRequestQueue)
#include "tst_request_queue.moc"
