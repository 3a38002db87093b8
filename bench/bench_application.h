#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

// One event the UI thread delivered, with how long its delivery took.
struct DeliveredEvent {
    const QObject* receiver = nullptr;  // for comparison only: it may be gone already
    QEvent::Type type = QEvent::None;
    int depth = 0;     // 0 for an event the event loop delivered itself: one UI-thread task
    qint64 endNs = 0;  // on BenchApplication::clock()
    qint64 wallNs = 0;
    qint64 cpuNs = 0;         // time the UI thread itself ran while delivering it
    qint64 processCpuNs = 0;  // time all threads of the process ran meanwhile
};

class DeliveryObserver {
public:
    virtual ~DeliveryObserver() = default;
    virtual void delivered(const DeliveredEvent& event) = 0;
};

// The application object of the benchmark: it times the delivery of every event on the UI
// thread, so that the view is measured from outside, exactly as it runs in the program.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    void setObserver(DeliveryObserver* observer) { _observer = observer; }
    qint64 nowNs() const { return _clock.nsecsElapsed(); }

    // CPU time used by the calling thread so far.
    static qint64 threadCpuNs();
    static qint64 processCpuNs();

private:
    DeliveryObserver* _observer = nullptr;
    QElapsedTimer _clock;
    int _depth = 0;
};
