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

// Whatever decodes encodes to the message it decodes from again: the same kind and values.
template <typename Message>
void checkRoundTrip(const std::optional<Message>& decoded, QByteArray (*encode)(const Message&),
                    std::optional<Message> (*decode)(QByteArrayView))
{
    if (!decoded)
        return;
    const QByteArray encoded = encode(*decoded);
    const std::optional<Message> again = decode(encoded);
    if (!again || again->index() != decoded->index() || encode(*again) != encoded)
        std::abort();
}

void checkAnswer(QByteArrayView message)
{
    const std::optional<Answer> answer = decodeAnswer(message);
    if (const TextAnswer* text = answer ? std::get_if<TextAnswer>(&*answer) : nullptr)
        if (text->text.text.size() != text->text.chars.size())
            std::abort();
    checkRoundTrip(answer, encodeAnswer, decodeAnswer);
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
    const QByteArrayView message(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRoundTrip(decodeRequest(message), encodeRequest, decodeRequest);
    checkAnswer(message);
    // Socket buffers hold a few hundred kilobytes; larger inputs would wait on the write.
    if (size <= 64 * 1024)
        readAsFrames(data, size);
    return 0;
}
