#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QTest>

// Spins the event loop until `future` is done; false if the engine never answers.
template <typename T>
bool finishes(const QFuture<T>& future, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QTest::qWait(1);
    return future.isFinished();
}

#define AWAIT(future) QVERIFY2(finishes(future), "the engine did not answer")
