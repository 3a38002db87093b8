/*
 * Hands out futures that stay unfinished until the test settles them: a pick starts a promise,
 * queues it and returns its future, and answer() or fail() takes the oldest promise off the queue
 * and finishes it. A pick must therefore come before the answer or failure meant for it. The URL
 * opener records the address and replies at once with a finished future.
 */
#include "support/fakes.h"

#include <stdexcept>

QFuture<std::optional<QString>> FakeRepository::pickPdfFile()
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    _pending.push_back(promise);
    return promise->future();
}

void FakeRepository::answer(const std::optional<QString>& path)
{
    auto promise = _pending.front();
    // The promise leaves the queue before it is settled, so a continuation that runs at once and
    // picks again finds only unanswered requests there.
    _pending.erase(_pending.begin());
    // Keeps requests() steady: 2 pending and 0 answered become 1 and 1.
    ++_answered;
    promise->addResult(path);
    promise->finish();
}

void FakeRepository::fail(const char* message)
{
    auto promise = _pending.front();
    _pending.erase(_pending.begin());
    ++_answered;
    promise->setException(std::make_exception_ptr(std::runtime_error(message)));
    promise->finish();
}

QFuture<std::optional<QStringList>> FakeFileDialog::pickFiles(const FileDialogRequest& request)
{
    requests << request;
    auto promise = std::make_shared<QPromise<std::optional<QStringList>>>();
    promise->start();
    _pending.push_back(promise);
    return promise->future();
}

void FakeFileDialog::answer(const std::optional<QStringList>& paths)
{
    auto promise = _pending.front();
    _pending.erase(_pending.begin());
    promise->addResult(paths);
    promise->finish();
}

void FakeFileDialog::fail(const char* message)
{
    auto promise = _pending.front();
    _pending.erase(_pending.begin());
    promise->setException(std::make_exception_ptr(std::runtime_error(message)));
    promise->finish();
}

QFuture<bool> FakeUrlOpener::canOpen(const QUrl& url)
{
    checked << url;
    return QtFuture::makeReadyFuture(openable);
}

QFuture<bool> FakeUrlOpener::open(const QUrl& url)
{
    opened << url;
    return QtFuture::makeReadyFuture(true);
}
