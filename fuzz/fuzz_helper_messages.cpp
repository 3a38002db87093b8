// Feeds arbitrary bytes to what reads the messages between the program and the engine's helper:
// the frame reader of the socket channel and the decoders of requests and answers. Nothing may
// crash or touch memory it does not own, and whatever decodes must encode to a message that
// decodes the same again. The page-image messages made from the input's first bytes (a block
// handed back, an image in a block) decode to what they were made of.

#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

template <typename T>
T readFrom(const uint8_t* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

void checkImageMessages(const uint8_t* data, size_t size)
{
    if (size < 16)
        return;
    // The largest number a message carries.
    const quint64 block = readFrom<quint64>(data) & ((quint64(1) << 53) - 1);
    const std::optional<Request> release = decodeRequest(encodeRequest(ReleaseImage{block}));
    const ReleaseImage* released = release ? std::get_if<ReleaseImage>(&*release) : nullptr;
    // Block 0 is a block of its own, never handed back.
    if (block == 0 ? release.has_value() : (!released || released->block != block))
        std::abort();

    RenderAnswer render;
    render.serial = readFrom<quint32>(data + 8);
    const int width = 1 + readFrom<quint16>(data + 12) % kMaximumImageSide;
    const int height = 1 + readFrom<quint16>(data + 14) % kMaximumImageSide;
    render.image = ImageLayout{QSize(width, height), qsizetype(width) * 4 + (data[0] % 8) * 4};
    render.block = block;
    const std::optional<Answer> answer = decodeAnswer(encodeAnswer(render));
    const RenderAnswer* drawn = answer ? std::get_if<RenderAnswer>(&*answer) : nullptr;
    if (!drawn || drawn->serial != render.serial || !drawn->image || drawn->image->size != render.image->size
        || drawn->image->bytesPerLine != render.image->bytesPerLine || drawn->block != block)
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
    const QByteArrayView message(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRoundTrip(decodeRequest(message), encodeRequest, decodeRequest);
    checkAnswer(message);
    checkImageMessages(data, size);
    // Socket buffers hold a few hundred kilobytes; larger inputs would wait on the write.
    if (size <= 64 * 1024)
        readAsFrames(data, size);
    return 0;
}
