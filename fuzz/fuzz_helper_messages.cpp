// Feeds arbitrary bytes to what reads the messages between the program and the engine's helper:
// the frame reader of the socket channel and the decoders of requests and answers. Nothing may
// crash or touch memory it does not own, and whatever decodes must encode to a message that
// decodes the same again.

#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

using namespace pdf_helper_protocol;

namespace {

constexpr Operation kOperations[] = {Operation::Open,        Operation::Close,   Operation::PageInfos,
                                     Operation::Render,      Operation::Text,    Operation::Permissions,
                                     Operation::GiveWay,     Operation::PlainTexts};

void checkRequestRoundTrip(QByteArrayView message)
{
    const std::optional<Request> request = decodeRequest(message);
    if (!request)
        return;
    const std::optional<Request> again = decodeRequest(encodeRequest(*request));
    if (!again || again->operation != request->operation || again->serial != request->serial
        || again->document != request->document || again->pageIndex != request->pageIndex
        || again->lastPage != request->lastPage || again->pageImageSize != request->pageImageSize || again->clip != request->clip
        || again->name != request->name)
        std::abort();
}

void checkAnswerRoundTrip(Operation operation, QByteArrayView message)
{
    const std::optional<Answer> answer = decodeAnswer(operation, message);
    if (!answer)
        return;
    if (answer->text.text.size() != answer->text.chars.size())
        std::abort();
    const std::optional<Answer> again = decodeAnswer(operation, encodeAnswer(operation, *answer));
    if (!again || again->serial != answer->serial || again->pageCount != answer->pageCount
        || again->pageInfos.size() != answer->pageInfos.size() || again->text.text != answer->text.text
        || again->permissions != answer->permissions || again->plainTexts != answer->plainTexts
        || again->image.has_value() != answer->image.has_value())
        std::abort();
}

// The bytes as they would arrive on the program's end of the socket.
void readAsFrames(const uint8_t* data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    UniqueFd writer(ends[1]);
    size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(writer.get(), data + written, size - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    writer.reset();
    PdfHelperChannel channel{UniqueFd(ends[0])};
    for (;;) {
        while (std::optional<PdfHelperFrame> frame = channel.takeFrame()) {
            if (frame->message.size() > kMaximumMessageBytes)
                std::abort();
        }
        const PdfHelperChannel::ReadStatus status = channel.readAvailable();
        if (status != PdfHelperChannel::ReadStatus::Read)
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView message(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const Operation operation = kOperations[data[0] % std::size(kOperations)];
    checkRequestRoundTrip(message);
    checkAnswerRoundTrip(operation, message);
    // Socket buffers hold a few hundred kilobytes; larger inputs would wait on the write.
    if (size <= 64 * 1024)
        readAsFrames(data, size);
    return 0;
}
