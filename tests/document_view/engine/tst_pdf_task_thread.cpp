/*
 * Checks how a PdfTaskThread orders, drops and reports its waiting tasks, without relying on
 * timing. Each test first posts a task that signals it has begun and then blocks on a shared
 * future, so the worker is busy while the test fills the queue. Releasing that future lets the
 * worker go on, and a further promise or a join tells the test when the results may be read.
 */
#include "document_view/engine/pdf_task_thread.h"

#include <QTest>
#include <future>
#include <mutex>
#include <thread>

class TestPdfTaskThread : public QObject {
    Q_OBJECT

private slots:
    void mostUrgentKindFirstInOrderAmongEquals();
    void stoppingDropsWhatHasNotStarted();
    void aRunningTaskSeesMoreUrgentTasksWaiting();
};

void TestPdfTaskThread::mostUrgentKindFirstInOrderAmongEquals()
{
    PdfTaskThread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    QStringList order;
    const auto record = [&](const QString& name) {
        // The name is copied, because the task runs after this call has returned. The list and its
        // mutex are the test's own and are used by reference.
        return [&, name] {
            std::lock_guard lock(mutex);
            order << name;
        };
    };
    // The first task holds the worker while the rest are queued.
    std::promise<void> holding;
    thread.post([&] {
        holding.set_value();
        released.wait();
    });
    // Without this wait the worker might not have begun the blocking task yet, and could take one
    // of those queued next ahead of it.
    holding.get_future().wait();
    using P = PdfRequestPriority;
    thread.post(record("text 1"), P::Text);
    thread.post(record("nearby 1"), P::Nearby);
    thread.post(record("sizes"), P::PageSizes);
    thread.post(record("visible 1"), P::Visible);
    thread.post(record("nearby 2"), P::Nearby);
    thread.post(record("visible 2"), P::Visible);
    thread.post(record("text 2"), P::Text);
    std::promise<void> done;
    // Posted last and of the least urgent kind, so it runs after all the recorded tasks and the
    // list is complete once it is done.
    thread.post([&] { done.set_value(); }, P::Text);
    release.set_value();
    done.get_future().wait();
    QCOMPARE(order, (QStringList{"visible 1", "visible 2", "sizes", "nearby 1", "nearby 2", "text 1", "text 2"}));
}

void TestPdfTaskThread::stoppingDropsWhatHasNotStarted()
{
    PdfTaskThread thread;
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    thread.post([&] {
        holding.set_value();
        released.wait();
    });
    holding.get_future().wait();
    bool ranLater = false;
    bool ranLast = false;
    thread.post([&] { ranLater = true; }, PdfRequestPriority::Visible);
    thread.post([&] { ranLater = true; }, PdfRequestPriority::Text);
    // Stopping happens on a thread of its own, so that this one stays free to release the task
    // that holds the worker.
    std::thread stopper([&] { thread.stop([&] { ranLast = true; }); });
    // Once the thread refuses new tasks it is stopping; only then does the first task end.
    while (thread.post([] {}))
        std::this_thread::yield();
    release.set_value();
    stopper.join();
    QVERIFY(!ranLater);
    QVERIFY(ranLast);
}

void TestPdfTaskThread::aRunningTaskSeesMoreUrgentTasksWaiting()
{
    using P = PdfRequestPriority;
    PdfTaskThread thread;
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<QList<bool>> seen;
    // A page-size task looks at what waits before and after the rest are queued.
    thread.post(
        [&] {
            QList<bool> answers{thread.isMoreUrgentWaiting(P::PageSizes)};
            holding.set_value();
            released.wait();
            // A waiting task of the same kind does not count as more urgent: a page-size task is
            // queued by now, yet the answer for PageSizes stays false.
            answers << thread.isMoreUrgentWaiting(P::PageSizes) << thread.isMoreUrgentWaiting(P::Visible)
                    << thread.isMoreUrgentWaiting(P::Text);
            seen.set_value(answers);
        },
        P::PageSizes);
    holding.get_future().wait();
    thread.post([] {}, P::Nearby);
    thread.post([] {}, P::PageSizes);
    release.set_value();
    const QList<bool> lessUrgentOnly = seen.get_future().get();
    // Only the nearby task waits: more urgent than text, not than page sizes or images.
    QCOMPARE(lessUrgentOnly, (QList<bool>{false, false, false, true}));

    // A promise can be fulfilled only once, so the second round needs new ones.
    std::promise<void> holding2;
    std::promise<void> release2;
    std::shared_future<void> released2 = release2.get_future().share();
    std::promise<bool> seen2;
    thread.post(
        [&] {
            holding2.set_value();
            released2.wait();
            // The nearby task of the first round may still be waiting here. It is less urgent than
            // page sizes, so only the visible task can make this true.
            seen2.set_value(thread.isMoreUrgentWaiting(P::PageSizes));
        },
        P::PageSizes);
    holding2.get_future().wait();
    thread.post([] {}, P::Visible);
    release2.set_value();
    QVERIFY(seen2.get_future().get());
}

QTEST_GUILESS_MAIN(TestPdfTaskThread)
#include "tst_pdf_task_thread.moc"
