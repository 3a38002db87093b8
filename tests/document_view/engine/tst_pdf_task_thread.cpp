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
};

void TestPdfTaskThread::mostUrgentKindFirstInOrderAmongEquals()
{
    PdfTaskThread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    QStringList order;
    const auto record = [&](const QString& name) {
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
    std::thread stopper([&] { thread.stop([&] { ranLast = true; }); });
    // Once the thread refuses new tasks it is stopping; only then does the first task end.
    while (thread.post([] {}))
        std::this_thread::yield();
    release.set_value();
    stopper.join();
    QVERIFY(!ranLater);
    QVERIFY(ranLast);
}

QTEST_GUILESS_MAIN(TestPdfTaskThread)
#include "tst_pdf_task_thread.moc"
