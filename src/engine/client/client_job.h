#pragma once

#include "engine/api/document_engine.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <QPromise>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// A request of the program's side of the engine as it waits for the helper: what it asks, for
// which document, how urgent it is, and who waits for its result.
namespace client_job {

// Results are delivered on the client's thread once it lets go of what it was doing.
using Completions = std::vector<std::function<void()>>;

template <typename T>
using Promise = std::shared_ptr<QPromise<T>>;

template <typename T>
Promise<T> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T>
std::function<void()> deliver(Promise<T> promise, T value)
{
    return [promise = std::move(promise), value = std::move(value)]() mutable {
        promise->addResult(std::move(value));
        promise->finish();
    };
}

struct OpenWork {
    QString path;
    QString key;  // the path as the engine shares documents by it
    Promise<PdfOpenResult> opened;
};

struct PageInfosWork {
    int firstPageIndex = 0;
    int budgetMs = 0;
    Promise<QList<PdfPageInfo>> infos;
};

struct RenderWaiter {
    Promise<QImage> promise;
    PdfCancelFlag cancel;
};

struct RenderWork {
    int pageIndex = 0;
    QSize pageImageSize;
    QRect clip;
    std::vector<RenderWaiter> waiters;  // everyone waiting for this image
};

struct TextWork {
    int pageIndex = 0;
    int budgetMs = 0;
    Promise<PdfPageText> text;
};

struct PlainTextsWork {
    int nextPageIndex = 0;  // the next page to read
    int lastPageIndex = 0;
    int budgetMs = 0;
    QStringList read;  // the pages answered so far, from the first asked for
    Promise<QStringList> texts;
};

struct PermissionsWork {
    Promise<PdfPermissions> word;
};

using Work = std::variant<OpenWork, PageInfosWork, RenderWork, TextWork, PlainTextsWork, PermissionsWork>;

struct Job {
    Job(PdfRequestPriority priority, PdfDocumentRef document, Work work);

    PdfRequestPriority priority;
    quint64 documentId = 0;    // for an open: set once it is sent
    PdfDocumentRef keepsOpen;  // the caller's reference, so the document stays open meanwhile
    Work work;
    int faults = 0;  // how many helpers ended while serving it
};

bool isOpen(const Job& job);
bool isRender(const Job& job);
// Requests the helper answers in part when told to give way.
bool isBatch(const Job& job);
// An open whose future was cancelled: the view moved on.
bool isCancelledOpen(const Job& job);
// A render someone still waits for.
bool isWantedRender(const RenderWork& render);
// A job nobody waits for any more: its future cancelled (the view moved on, or closed the
// document), or, for a render, every requester's flag set.
bool isUnwanted(const Job& job);
bool isSameImage(const Job& job, quint64 documentId, int pageIndex, QSize pageImageSize, QRect clip);

// What is sent to the helper for `job`; an open's file is filled in by the sender.
pdf_helper_protocol::Request requestFor(const Job& job, quint64 serial);

// Answers everyone waiting for `job` as failed (an open with `failure`) and lets go of what it
// holds once the completions run.
void fail(Job& job, Completions& done, std::optional<PdfOpenFailure> failure = std::nullopt);

}  // namespace client_job
