/*
 * Keeps waiting jobs in one deque per priority, indexed by the priority's number, with the lowest
 * number served first. The queue owns its jobs until they are taken or handed to a `drop`
 * callback; `findRender` merely lends a pointer.
 */
#include "engine/client/request_queue.h"

using client_job::Job;

void RequestQueue::push(JobPtr job)
{
    _queues[size_t(job->priority)].push_back(std::move(job));
}

void RequestQueue::pushFront(JobPtr job)
{
    // Jobs put back one after another end up reversed: A, then B, leaves B ahead of A.
    _queues[size_t(job->priority)].push_front(std::move(job));
}

bool RequestQueue::isEmpty() const
{
    return std::all_of(_queues.cbegin(), _queues.cend(), [](const auto& queue) { return queue.empty(); });
}

bool RequestQueue::hasWaiting(PdfRequestPriority priority) const
{
    return !_queues[size_t(priority)].empty();
}

bool RequestQueue::hasWaitingBefore(PdfRequestPriority priority) const
{
    // Stops short of `priority` itself, so the most urgent kind, 0, has nothing before it.
    for (size_t kind = 0; kind < size_t(priority); ++kind)
        if (!_queues[kind].empty())
            return true;
    return false;
}

bool RequestQueue::hasOpenWaitingFor(const QString& key) const
{
    const auto& urgent = _queues[size_t(PdfRequestPriority::Visible)];
    return std::any_of(urgent.cbegin(), urgent.cend(), [&key](const JobPtr& job) {
        const client_job::OpenWork* open = std::get_if<client_job::OpenWork>(&job->work);
        return open && open->key == key;
    });
}

RequestQueue::JobPtr RequestQueue::takeNext(const std::function<bool(const Job&)>& keep,
                                            const std::function<void(JobPtr)>& drop)
{
    for (auto& queue : _queues) {
        while (!queue.empty()) {
            // The job leaves the queue before either callback sees it. If `keep` refuses A1 in a
            // queue of A1, A2, then `drop` gets A1 and A2 is returned; less urgent queues are
            // untouched.
            JobPtr job = std::move(queue.front());
            queue.pop_front();
            if (keep(*job))
                return job;
            drop(std::move(job));
        }
    }
    return nullptr;
}

void RequestQueue::dropWhere(const std::function<bool(const Job&)>& unwanted, const std::function<void(JobPtr)>& drop)
{
    for (auto& queue : _queues) {
        for (auto job = queue.begin(); job != queue.end();) {
            if (!unwanted(**job)) {
                ++job;
                continue;
            }
            // The job is moved out first because erase destroys the element. `drop` must not add
            // to or remove from this queue, as that would invalidate the iterator `job`.
            JobPtr dropped = std::move(*job);
            job = queue.erase(job);
            drop(std::move(dropped));
        }
    }
}

Job* RequestQueue::findRender(quint64 documentId, int pageIndex, QSize pageImageSize, QRect clip,
                              PdfRequestPriority priority)
{
    // Includes `priority` itself, unlike `hasWaitingBefore`. The pointer returned is good only
    // while the job stays queued.
    for (size_t kind = 0; kind <= size_t(priority); ++kind)
        for (const JobPtr& waiting : _queues[kind])
            if (client_job::isSameImage(*waiting, documentId, pageIndex, pageImageSize, clip))
                return waiting.get();
    return nullptr;
}

std::deque<RequestQueue::JobPtr> RequestQueue::takeAll()
{
    std::deque<JobPtr> all;
    for (auto& queue : _queues) {
        for (JobPtr& job : queue)
            all.push_back(std::move(job));
        // Moving the jobs out leaves null pointers behind, which must not stay queued.
        queue.clear();
    }
    return all;
}
