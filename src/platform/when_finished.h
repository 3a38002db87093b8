#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

// Runs `callback` with the future's result on `context`'s thread once the future has
// finished, unless `context` is gone by then or the future ended without a result
// (cancelled, or failed). Unlike continuing a future with a context object, a context that
// dies first is fine: the watcher dies with it and nothing runs.
template <typename T, typename Callback>
void whenFinished(QFuture<T> future, QObject* context, Callback&& callback)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, callback = std::forward<Callback>(callback)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> done = watcher->future();
                         if (done.isCanceled() || done.resultCount() < 1)
                             return;
                         try {
                             callback(done.result());
                         } catch (...) {
                             // A failed request carries no result to hand on.
                         }
                     });
    watcher->setFuture(future);
}
