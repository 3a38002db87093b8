#include "engine/helper/pdf_helper_service.h"

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_open_document.h"
#include "engine/protocol/pdf_shared_image.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

using namespace pdf_helper_protocol;

namespace {

PdfHelperService::Reply replyTo(const Request& request, Answer answer)
{
    answer.serial = request.serial;
    return {encodeAnswer(request.operation, answer), {}};
}

}  // namespace

PdfHelperService::PdfHelperService(std::function<bool()> isRequestWaiting, HelperFaultPlan faults)
    : _isRequestWaiting(std::move(isRequestWaiting)), _faults(std::move(faults))
{
}

PdfHelperService::~PdfHelperService() = default;

PdfOpenDocument* PdfHelperService::find(quint64 id)
{
    const auto found = _documents.find(id);
    return found == _documents.end() ? nullptr : found->second.get();
}

PdfHelperService::Outcome PdfHelperService::serve(PdfHelperFrame frame, std::optional<Reply>& reply)
{
    reply.reset();
    const std::optional<Request> request = decodeRequest(frame.message);
    if (!request || int(frame.descriptors.size()) != descriptorCount(*request))
        return Outcome::Malformed;
    switch (request->operation) {
    case Operation::Open:
        reply = open(*request, frame.descriptors);
        return reply ? Outcome::Answered : Outcome::Malformed;
    case Operation::Close:
        _documents.erase(request->document);
        return Outcome::Silent;
    case Operation::GiveWay:
        return Outcome::Silent;
    default:
        break;
    }
    // A document the program never opened here answers as one that cannot be read.
    PdfOpenDocument* document = find(request->document);
    switch (request->operation) {
    case Operation::PageInfos:
        reply = replyTo(*request, document ? pageInfos(*request, *document) : Answer{});
        break;
    case Operation::Render:
        reply = document ? render(*request, *document) : replyTo(*request, Answer{});
        break;
    case Operation::Text: {
        Answer answer;
        if (document) {
            const QDeadlineTimer deadline = request->budgetMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                                  : QDeadlineTimer(request->budgetMs);
            const std::optional<PdfPageText> text = document->pageText(request->pageIndex, deadline, _isRequestWaiting);
            answer.gaveWay = !text;
            answer.text = text.value_or(PdfPageText());
        }
        reply = replyTo(*request, answer);
        break;
    }
    case Operation::PlainTexts:
        reply = replyTo(*request, document ? plainTexts(*request, *document) : Answer{});
        break;
    case Operation::Permissions: {
        Answer answer;
        if (document)
            answer.permissions = document->permissions();
        reply = replyTo(*request, answer);
        break;
    }
    default:
        return Outcome::Malformed;
    }
    return Outcome::Answered;
}

std::optional<PdfHelperService::Reply> PdfHelperService::open(const Request& request,
                                                              std::vector<UniqueFd>& descriptors)
{
    _faults.beforeOpen();
    std::optional<PdfOpenFailure> failure;
    std::shared_ptr<PdfFileSnapshot> snapshot = PdfFileSnapshot::adopt(
        std::move(descriptors.front()), PdfFileStamp{request.fileSize, request.fileModifiedNs});
    std::unique_ptr<PdfOpenDocument> document = PdfOpenDocument::open(std::move(snapshot), request.name, failure);
    Answer answer;
    if (document) {
        answer.opened = true;
        answer.pageCount = document->pageCount();
        answer.firstPage = document->firstPageSize();
        _documents[request.document] = std::move(document);
    } else {
        _documents.erase(request.document);
        answer.failure = failure.value_or(PdfOpenFailure{});
    }
    return replyTo(request, answer);
}

PdfHelperService::Answer PdfHelperService::pageInfos(const Request& request, PdfOpenDocument& document)
{
    QElapsedTimer timer;
    timer.start();
    Answer answer;
    for (int pageIndex = request.pageIndex; pageIndex < document.pageCount(); ++pageIndex) {
        answer.pageInfos.append(document.pageInfo(pageIndex));
        if (timer.elapsed() >= request.budgetMs || (_isRequestWaiting && _isRequestWaiting()))
            break;
    }
    return answer;
}

// Whole pages, at least one, until the budget is spent, the answer is long, or the program waits
// for something more urgent.
PdfHelperService::Answer PdfHelperService::plainTexts(const Request& request, PdfOpenDocument& document)
{
    constexpr qsizetype kBatchCharacters = 4 * 1024 * 1024;
    QElapsedTimer timer;
    timer.start();
    Answer answer;
    qsizetype characters = 0;
    const int last = qMin(request.lastPage, document.pageCount() - 1);
    for (int pageIndex = request.pageIndex; pageIndex <= last; ++pageIndex) {
        answer.plainTexts.append(document.plainText(pageIndex));
        characters += answer.plainTexts.constLast().size();
        if (timer.elapsed() >= request.budgetMs || characters >= kBatchCharacters
            || (_isRequestWaiting && _isRequestWaiting()))
            break;
    }
    return answer;
}

PdfHelperService::Reply PdfHelperService::render(const Request& request, PdfOpenDocument& document)
{
    _faults.beforeRender(request.pageIndex);
    std::optional<PdfSharedImageBlock> block;
    // The image is handed over, not shared: drawn into while the block holds another reference,
    // it would be copied out of the shared memory.
    const QImage image = document.render(request.pageIndex, request.pageImageSize, request.clip, [&block](QSize size) {
        block = makeSharedImageBlock(size);
        return block ? std::exchange(block->image, QImage()) : QImage();
    });
    Answer answer;
    if (image.isNull() || !block)
        return replyTo(request, answer);
    sealSharedImageBlock(*block);
    answer.image = block->layout;
    Reply reply = replyTo(request, answer);
    reply.descriptors.push_back(std::move(block->block));
    return reply;
}
