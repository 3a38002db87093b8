#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

// The one way results of asynchronous work come back: once `future` has finished, `onResult`
// runs with its result on `context`'s thread, or `onFailure` when it ended without one
// (cancelled, or its work threw). Nothing runs when `context` is gone by then: the watcher dies
// with it. What the callbacks throw is not caught here.
template <typename T, typename OnResult, typename OnFailure>
void whenFinished(QFuture<T> future, QObject* context, OnResult&& onResult, OnFailure&& onFailure)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, onResult = std::forward<OnResult>(onResult),
                      onFailure = std::forward<OnFailure>(onFailure)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> done = watcher->future();
                         if (done.isCanceled() || done.resultCount() < 1) {
                             onFailure();
                             return;
                         }
                         onResult(done.result());
                     });
    watcher->setFuture(future);
}
