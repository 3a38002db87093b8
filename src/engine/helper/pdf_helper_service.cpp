/*
 * Decodes one request frame at a time and carries it out on a table of open documents, keyed by
 * the number each request names. Control enters at serve, which checks the frame and then either
 * acts without replying or lets a _serve overload build an answer marked with the request's
 * serial. A request for a number not in the table still gets an answer, just one with nothing
 * read. Batch reads stop early and answer with the pages read so far. A rendered image leaves as a
 * descriptor of a block from the pool, and that block stays lent until a ReleaseImage names it.
 */
#include "engine/helper/pdf_helper_service.h"

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_helper_document.h"
#include "engine/protocol/pdf_shared_image.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

using namespace pdf_helper_protocol;

namespace {

template <typename A>
PdfHelperService::Reply replyWith(A answer)
{
    // The second member, the descriptor list, starts empty; the Render overload adds its block
    // afterwards.
    return {encodeAnswer(Answer(std::move(answer))), {}};
}

}  // namespace

PdfHelperService::PdfHelperService(std::function<bool()> isRequestWaiting, HelperFaultPlan faults,
                                   ImageBlockPlan::Limits imageBlocks)
    : _isRequestWaiting(std::move(isRequestWaiting)),
      _faults(std::move(faults)),
      _imageBlocks(imageBlocks)
{}

PdfHelperService::~PdfHelperService() = default;

PdfHelperDocument* PdfHelperService::_find(quint64 id)
{
    // The table keeps ownership: the pointer is good until a Close or another Open for the same
    // number.
    const auto found = _documents.find(id);
    return found == _documents.end() ? nullptr : found->second.get();
}

PdfHelperService::Outcome PdfHelperService::serve(PdfHelperFrame frame, std::optional<Reply>& reply)
{
    // Cleared first, so that a reply left from an earlier call is not taken for the answer to a
    // silent or malformed frame.
    reply.reset();
    const std::optional<Request> request = decodeRequest(frame.message);
    // The count is checked before anything is acted on, because the Open overload takes the first
    // descriptor without looking.
    if (!request || int(frame.descriptors.size()) != descriptorCount(*request))
        return Outcome::Malformed;
    // Open is served apart from the visit below because it also needs the frame's descriptors.
    if (const Open* open = std::get_if<Open>(&*request)) {
        reply = _serve(*open, frame.descriptors);
        return Outcome::Answered;
    }
    if (const Close* close = std::get_if<Close>(&*request)) {
        // Erasing a number that is not in the table does nothing, so a second Close has no effect.
        _documents.erase(close->document);
        return Outcome::Silent;
    }
    if (const ReleaseImage* release = std::get_if<ReleaseImage>(&*request)) {
        _imageBlocks.handBack(release->block);
        return Outcome::Silent;
    }
    if (!isAnswered(*request))
        return Outcome::Silent;
    std::visit(
        [this, &reply](const auto& asked) {
            using R = std::decay_t<decltype(asked)>;
            // The lambda is compiled for every request type, so the ones without a one-argument
            // _serve are left out at compile time. A new answered type without an overload fails
            // to build here instead of going unanswered.
            if constexpr (
                !std::is_same_v<
                    R,
                    std::
                        monostate> && !std::is_same_v<R, Open> && !std::is_same_v<R, Close> && !std::is_same_v<R, GiveWay> && !std::is_same_v<R, ReleaseImage>)
                reply = _serve(asked);
        },
        *request);
    return Outcome::Answered;
}

PdfHelperService::Reply PdfHelperService::_serve(const Open& request, std::vector<UniqueFd>& descriptors)
{
    _faults.beforeOpen();
    std::optional<PdfOpenFailure> failure;
    std::shared_ptr<PdfFileSnapshot> snapshot =
        PdfFileSnapshot::adopt(std::move(descriptors.front()), PdfFileStamp{request.fileSize, request.fileModifiedNs});
    std::unique_ptr<PdfHelperDocument> document = PdfHelperDocument::open(std::move(snapshot), request.name, failure);
    OpenAnswer answer;
    answer.serial = request.serial;
    if (document) {
        answer.pageCount = document->pageCount();
        answer.firstPage = document->firstPageSize();
        // Replaces, and so destroys, a document already held under this number, but not before the
        // new one has opened.
        _documents[request.document] = std::move(document);
    } else {
        // A failed open also removes an earlier document under this number; otherwise later
        // requests would be answered from the old file.
        _documents.erase(request.document);
        answer.failure = failure.value_or(PdfOpenFailure{});
    }
    return replyWith(answer);
}

// A document the program never opened here answers as one that cannot be read.
PdfHelperService::Reply PdfHelperService::_serve(const ReadPageInfos& request)
{
    PageInfosAnswer answer;
    answer.serial = request.serial;
    PdfHelperDocument* document = _find(request.document);
    QElapsedTimer timer;
    timer.start();
    // The limits are tested after a page is read, so a budget of 0 still yields one page and
    // repeated requests make progress. Entries follow page order from the first index: three
    // entries from page 10 are pages 10, 11 and 12. A first index past the end gives an empty
    // list.
    for (int pageIndex = request.firstPageIndex; document && pageIndex < document->pageCount(); ++pageIndex) {
        answer.pageInfos.append(document->pageInfo(pageIndex));
        if (timer.elapsed() >= request.budgetMs || (_isRequestWaiting && _isRequestWaiting()))
            break;
    }
    if (document)
        document->finishPageInfoBatch();
    return replyWith(answer);
}

PdfHelperService::Reply PdfHelperService::_serve(const ReadText& request)
{
    TextAnswer answer;
    answer.serial = request.serial;
    if (PdfHelperDocument* document = _find(request.document)) {
        const QDeadlineTimer deadline =
            request.budgetMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(request.budgetMs);
        const std::optional<PdfPageText> text = document->pageText(request.pageIndex, deadline, _isRequestWaiting);
        // Both an interrupted read and a page without text carry an empty text, so this flag is
        // what tells them apart.
        answer.gaveWay = !text;
        answer.text = text.value_or(PdfPageText());
    }
    return replyWith(answer);
}

// Whole pages, at least one, until the budget is spent, the answer is long, or the program waits
// for something more urgent.
PdfHelperService::Reply PdfHelperService::_serve(const ReadPlainTexts& request)
{
    // Compared after a page is appended, so an answer can exceed it: with pages of 3 million
    // characters, the first stays below 4194304 and the second is still sent whole, making 6
    // million.
    constexpr qsizetype kBatchCharacters = 4 * 1024 * 1024;
    PlainTextsAnswer answer;
    answer.serial = request.serial;
    PdfHelperDocument* document = _find(request.document);
    if (!document)
        return replyWith(answer);
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    // Limits the range to pages that exist: a last index of 99 in a 10-page document becomes 9,
    // and in a document without pages it becomes -1, so a loop from page 0 does not run.
    const int lastPageIndex = qMin(request.lastPageIndex, document->pageCount() - 1);
    for (int pageIndex = request.firstPageIndex; pageIndex <= lastPageIndex; ++pageIndex) {
        answer.plainTexts.append(document->plainText(pageIndex));
        characters += answer.plainTexts.constLast().size();
        if (timer.elapsed() >= request.budgetMs || characters >= kBatchCharacters
            || (_isRequestWaiting && _isRequestWaiting()))
            break;
    }
    return replyWith(answer);
}

PdfHelperService::Reply PdfHelperService::_serve(const ReadPermissions& request)
{
    PermissionsAnswer answer;
    answer.serial = request.serial;
    if (PdfHelperDocument* document = _find(request.document))
        answer.permissions = document->permissions();
    return replyWith(answer);
}

PdfHelperService::Reply PdfHelperService::_serve(const Render& request)
{
    RenderAnswer answer;
    answer.serial = request.serial;
    PdfHelperDocument* document = _find(request.document);
    if (!document)
        return replyWith(answer);
    _faults.beforeRender(request.pageIndex);
    std::optional<PdfSharedImageBlock> block;
    // The image is handed over, not shared: drawn into while the block holds another reference,
    // it would be copied out of the shared memory.
    const QImage image = document->render(request.pageIndex, request.pageImageSize, request.clip, [&](QSize size) {
        // Kept outside the lambda because the layout, number and descriptor are needed once the
        // drawing is done. A null image tells the renderer that no block could be lent.
        block = _imageBlocks.lend(size);
        return block ? std::exchange(block->image, QImage()) : QImage();
    });
    if (image.isNull() || !block) {
        // A block lent for a render that failed goes back unseen.
        if (block)
            _imageBlocks.handBack(block->pooledBlock);
        return replyWith(answer);
    }
    answer.image = block->layout;
    answer.block = block->pooledBlock;
    Reply reply = replyWith(answer);
    reply.descriptors.push_back(std::move(block->block));
    return reply;
}
