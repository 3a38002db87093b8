#pragma once

#include "engine/client/client_job.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>

// The requests waiting for the helper: the most urgent first (PdfRequestPriority), in the order
// asked among equals. A request put back (one that gave way, or whose helper ended) goes first
// among its equals.
class RequestQueue {
public:
    using JobPtr = std::unique_ptr<client_job::Job>;

    void push(JobPtr job);
    void pushFront(JobPtr job);

    bool isEmpty() const;
    // Whether a request of `priority` waits.
    bool hasWaiting(PdfRequestPriority priority) const;
    // Whether a request more urgent than `priority` waits.
    bool hasWaitingBefore(PdfRequestPriority priority) const;
    // Whether the file at `key` waits to be opened.
    bool hasOpenWaitingFor(const QString& key) const;

    // The first job, most urgent first, for which `keep` holds; the jobs before it for which
    // it does not are handed to `drop` on the way.
    JobPtr takeNext(const std::function<bool(const client_job::Job&)>& keep, const std::function<void(JobPtr)>& drop);
    // Every waiting job for which `unwanted` holds, handed to `drop`, wherever it waits.
    void dropWhere(const std::function<bool(const client_job::Job&)>& unwanted,
                   const std::function<void(JobPtr)>& drop);
    // A render of exactly that image waiting at `priority` or more urgently; null for none.
    client_job::Job* findRender(quint64 documentId, int pageIndex, QSize pageImageSize, QRect clip,
                                PdfRequestPriority priority);
    // Every job, most urgent first; the queue is left empty.
    std::deque<JobPtr> takeAll();

private:
    std::array<std::deque<JobPtr>, kPdfRequestPriorityCount> _queues;
};
