/*
 * Answers questions about a waiting job by looking into its work variant, builds the request sent
 * for it, and fails it. The functions keep no state of their own and leave the job as it is,
 * except fail, which empties parts of it. Promises are not fulfilled here: fail only appends
 * completions, which the caller runs later.
 */
#include "engine/client/client_job.h"

namespace client_job {

namespace {
// A requester that gave no flag counts as still waiting.
bool isCancelled(const PdfCancelFlag& cancel)
{
    return cancel && cancel->load();
}
}  // namespace

// Members are initialised in the order the struct declares them, so the id is read before the
// reference is moved away. Declaring keepsOpen ahead of documentId would read the id from a
// moved-from reference.
Job::Job(PdfRequestPriority priority, PdfDocumentRef document, Work work)
    : priority(priority),
      documentId(document ? document->id() : 0),
      keepsOpen(std::move(document)),
      work(std::move(work))
{}

bool isOpen(const Job& job)
{
    return std::holds_alternative<OpenWork>(job.work);
}

bool isRender(const Job& job)
{
    return std::holds_alternative<RenderWork>(job.work);
}

bool isBatch(const Job& job)
{
    return std::holds_alternative<PageInfosWork>(job.work) || std::holds_alternative<PlainTextsWork>(job.work)
           || std::holds_alternative<TextWork>(job.work);
}

bool isCancelledOpen(const Job& job)
{
    const OpenWork* open = std::get_if<OpenWork>(&job.work);
    return open && open->opened->isCanceled();
}

// One waiter with an unset flag keeps the render wanted, however many others cancelled. With no
// waiters at all it is unwanted.
bool isWantedRender(const RenderWork& render)
{
    return std::any_of(render.waiters.cbegin(), render.waiters.cend(),
                       [](const RenderWaiter& waiter) { return !isCancelled(waiter.cancel); });
}

// Cancellation is read from the promises and flags at the moment of the call, so the answer can
// change from one call to the next without the job being touched.
bool isUnwanted(const Job& job)
{
    return std::visit(
        [](const auto& work) {
            using W = std::decay_t<decltype(work)>;
            if constexpr (std::is_same_v<W, OpenWork>)
                return work.opened->isCanceled();
            else if constexpr (std::is_same_v<W, PageInfosWork>)
                return work.infos->isCanceled();
            else if constexpr (std::is_same_v<W, RenderWork>)
                return !isWantedRender(work);
            else if constexpr (std::is_same_v<W, TextWork>)
                return work.text->isCanceled();
            else if constexpr (std::is_same_v<W, PlainTextsWork>)
                return work.texts->isCanceled();
            else
                return work.word->isCanceled();
        },
        job.work);
}

// The match is exact: an empty clip and a clip covering the whole page count as different images,
// although they show the same pixels.
bool isSameImage(const Job& job, quint64 documentId, int pageIndex, QSize pageImageSize, QRect clip)
{
    const RenderWork* render = std::get_if<RenderWork>(&job.work);
    return render && job.documentId == documentId && render->pageIndex == pageIndex
           && render->pageImageSize == pageImageSize && render->clip == clip;
}

// Plain texts are asked for from the next page still to read: a job for pages 0 to 9 whose
// nextPageIndex is 4 asks for 4 to 9, so pages already answered are not read twice.
pdf_helper_protocol::Request requestFor(const Job& job, quint64 serial)
{
    namespace protocol = pdf_helper_protocol;
    const quint64 document = job.documentId;
    // The last branch uses nothing of the work, so a new kind of work without a branch of its own
    // would compile and be sent as a permission request.
    return std::visit(
        [&](const auto& work) -> protocol::Request {
            using W = std::decay_t<decltype(work)>;
            if constexpr (std::is_same_v<W, OpenWork>)
                return protocol::Open{serial, document, 0, 0, work.path};
            else if constexpr (std::is_same_v<W, PageInfosWork>)
                return protocol::ReadPageInfos{serial, document, work.firstPageIndex, work.budgetMs};
            else if constexpr (std::is_same_v<W, RenderWork>)
                return protocol::Render{serial, document, work.pageIndex, work.pageImageSize, work.clip};
            else if constexpr (std::is_same_v<W, TextWork>)
                return protocol::ReadText{serial, document, work.pageIndex, work.budgetMs};
            else if constexpr (std::is_same_v<W, PlainTextsWork>)
                return protocol::ReadPlainTexts{serial, document, work.nextPageIndex, work.lastPageIndex,
                                                work.budgetMs};
            else
                return protocol::ReadPermissions{serial, document};
        },
        job.work);
}

// The job is spent afterwards. Its document reference moves into a last, empty completion and is
// dropped when that completion is destroyed, not when it runs.
void fail(Job& job, Completions& done, std::optional<PdfOpenFailure> failure)
{
    std::visit(
        [&](auto& work) {
            using W = std::decay_t<decltype(work)>;
            if constexpr (std::is_same_v<W, OpenWork>) {
                PdfOpenResult failed;
                // Without a given failure the open still reports one, default-constructed, so the
                // result is not taken for a success.
                failed.failure = failure.value_or(PdfOpenFailure{});
                done.push_back(deliver(work.opened, failed));
            } else if constexpr (std::is_same_v<W, PageInfosWork>) {
                done.push_back(deliver(work.infos, QList<PdfPageInfo>()));
            } else if constexpr (std::is_same_v<W, RenderWork>) {
                // Each waiter has a promise of its own, so each gets its own null image, cancelled
                // or not.
                for (RenderWaiter& waiter : work.waiters)
                    done.push_back(deliver(waiter.promise, QImage()));
            } else if constexpr (std::is_same_v<W, TextWork>) {
                done.push_back(deliver(work.text, PdfPageText()));
            } else if constexpr (std::is_same_v<W, PlainTextsWork>) {
                // Pages read before the failure are still delivered; the list is moved out,
                // leaving the job's own empty.
                done.push_back(deliver(work.texts, std::exchange(work.read, {})));
            } else {
                done.push_back(deliver(work.word, PdfPermissions::unknown()));
            }
        },
        job.work);
    // What the job held (a document reference among it) goes with the completions.
    done.push_back([keep = std::move(job.keepsOpen)] {});
}

}  // namespace client_job
