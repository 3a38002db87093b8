/*
 * Answers each request with a future that has already failed, so the caller meets the error when
 * it reads the result, not as a throw from the call.
 */
#include "platform/missing_bridges.h"

#include <QPromise>
#include <stdexcept>

namespace {

template <typename T>
QFuture<T> failedFuture(const char* message)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message)));
    // Needed before the promise goes out of scope: a QPromise destroyed unfinished cancels its
    // future.
    promise.finish();
    return future;
}

}  // namespace

QFuture<std::optional<QStringList>> MissingFileDialog::pickFiles(const FileDialogRequest&)
{
    return failedFuture<std::optional<QStringList>>("the file dialog bridge is not registered");
}

QFuture<bool> MissingUrlOpener::canOpen(const QUrl&)
{
    return failedFuture<bool>("the URL opener bridge is not registered");
}

QFuture<bool> MissingUrlOpener::open(const QUrl&)
{
    return failedFuture<bool>("the URL opener bridge is not registered");
}
