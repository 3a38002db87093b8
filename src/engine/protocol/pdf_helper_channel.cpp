/*
 * Carries messages, with open file descriptors attached, over a local socket as frames: a short
 * header, then the message bytes. Sending writes one whole frame. Receiving runs in two stages:
 * reads append bytes to one queue and descriptors to another, and frames are then cut from the
 * front of both, so the two queues must stay in step. A malformed frame ends reading on the
 * channel, since the stream has no marks from which to find the next frame.
 */
#include "engine/protocol/pdf_helper_channel.h"

#include "engine/protocol/pdf_helper_protocol.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace {

// Four bytes of message length, low byte first, then one byte of descriptor count: 300 bytes with
// 2 descriptors give 2C 01 00 00 02.
constexpr qsizetype kHeaderBytes = 5;
constexpr qsizetype kReadChunk = 256 * 1024;

#ifdef MSG_CMSG_CLOEXEC
// Sets close-on-exec as the descriptors arrive, so a process started by another thread in between
// cannot inherit them.
constexpr int kReceiveFlags = MSG_CMSG_CLOEXEC;
#else
constexpr int kReceiveFlags = 0;
#endif
#ifdef MSG_NOSIGNAL
// Writing to a socket whose other end has closed then fails with EPIPE instead of raising SIGPIPE,
// which by default ends the process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

}  // namespace

PdfHelperChannel::PdfHelperChannel(UniqueFd socket) : _socket(std::move(socket))
{}

void PdfHelperChannel::close()
{
    _socket.reset();
    _received.clear();
    _buffer.clear();
}

bool PdfHelperChannel::send(QByteArrayView message, const std::vector<int>& descriptors)
{
    // Checked before the first byte goes out, so a refused message leaves the stream at a frame
    // boundary.
    if (!_socket.isValid() || descriptors.size() > size_t(kMaximumDescriptors)
        || message.size() > pdf_helper_protocol::kMaximumMessageBytes)
        return false;
    char header[kHeaderBytes];
    qToLittleEndian<quint32>(quint32(message.size()), header);
    header[4] = char(descriptors.size());

    iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(message.data()), size_t(message.size())}};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaximumDescriptors)] = {};
    msghdr outgoing{};
    outgoing.msg_iov = parts;
    outgoing.msg_iovlen = 2;
    if (!descriptors.empty()) {
        outgoing.msg_control = control;
        outgoing.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* rights = CMSG_FIRSTHDR(&outgoing);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
    }
    // The descriptors go with the first bytes written; the rest follows without them.
    while (outgoing.msg_iovlen > 0) {
        const ssize_t written = ::sendmsg(_socket.get(), &outgoing, kSendFlags);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Cleared after the first successful write, or a partial write would send the descriptors
        // twice. An interrupted call sent nothing and retries with them still attached.
        outgoing.msg_control = nullptr;
        outgoing.msg_controllen = 0;
        size_t left = size_t(written);
        // With a 5-byte header and a 100-byte message, a write of 45 passes the header and leaves
        // 40, so the message part moves on by 40 with 60 to go. An empty message's part is passed
        // at once, as 0 >= 0.
        while (outgoing.msg_iovlen > 0 && left >= outgoing.msg_iov[0].iov_len) {
            left -= outgoing.msg_iov[0].iov_len;
            ++outgoing.msg_iov;
            --outgoing.msg_iovlen;
        }
        if (outgoing.msg_iovlen > 0) {
            outgoing.msg_iov[0].iov_base = static_cast<char*>(outgoing.msg_iov[0].iov_base) + left;
            outgoing.msg_iov[0].iov_len -= left;
        }
    }
    return true;
}

PdfHelperChannel::ReadStatus PdfHelperChannel::readAvailable()
{
    if (_malformed)
        return ReadStatus::Malformed;
    if (!_socket.isValid())
        return ReadStatus::Closed;
    const qsizetype start = _buffer.size();
    _buffer.resize(start + kReadChunk);
    iovec part{_buffer.data() + start, size_t(kReadChunk)};
    // Zeroed so that after a failed recvmsg the loop below finds no descriptor entry in it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaximumDescriptors)] = {};
    msghdr incoming{};
    incoming.msg_iov = &part;
    incoming.msg_iovlen = 1;
    incoming.msg_control = control;
    incoming.msg_controllen = sizeof control;
    ssize_t read = -1;
    do {
        read = ::recvmsg(_socket.get(), &incoming, kReceiveFlags);
    } while (read < 0 && errno == EINTR);
    _buffer.resize(start + qMax<ssize_t>(read, 0));

    for (cmsghdr* message = CMSG_FIRSTHDR(&incoming); message; message = CMSG_NXTHDR(&incoming, message)) {
        if (message->cmsg_level != SOL_SOCKET || message->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (message->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(message) + i * sizeof(int), sizeof fd);
            _received.emplace_back(fd);
        }
    }
    // Truncated control data means descriptors were lost, so those queued can no longer be matched
    // to their frames.
    if (incoming.msg_flags & MSG_CTRUNC || _received.size() > size_t(kMaximumDescriptors) * 2)
        _malformed = true;
    if (_malformed)
        return ReadStatus::Malformed;
    if (read < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadStatus::Nothing : ReadStatus::Closed;
    return read == 0 ? ReadStatus::Closed : ReadStatus::Read;
}

// Gives nullopt both for an incomplete frame and for a malformed one; the next readAvailable tells
// them apart.
std::optional<PdfHelperFrame> PdfHelperChannel::takeFrame()
{
    if (_malformed || _buffer.size() < kHeaderBytes)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(_buffer.constData());
    const int descriptorCount = quint8(_buffer.at(4));
    // Tested before waiting for the body, so an oversized length is never buffered for.
    if (length > quint32(pdf_helper_protocol::kMaximumMessageBytes) || descriptorCount > kMaximumDescriptors) {
        _malformed = true;
        return std::nullopt;
    }
    if (_buffer.size() < kHeaderBytes + qsizetype(length))
        return std::nullopt;
    // The descriptors came with the frame's first bytes, so they are all here by now.
    if (_received.size() < size_t(descriptorCount)) {
        _malformed = true;
        return std::nullopt;
    }
    PdfHelperFrame frame;
    frame.message = _buffer.mid(kHeaderBytes, length);
    _buffer.remove(0, kHeaderBytes + length);
    for (int i = 0; i < descriptorCount; ++i) {
        frame.descriptors.push_back(std::move(_received.front()));
        _received.pop_front();
    }
    return frame;
}

std::optional<PdfHelperFrame> PdfHelperChannel::receive()
{
    for (;;) {
        // Tried before reading, because one read can bring several frames and a further read could
        // block while one is already here.
        if (std::optional<PdfHelperFrame> frame = takeFrame())
            return frame;
        const ReadStatus status = readAvailable();
        if (status == ReadStatus::Closed || status == ReadStatus::Malformed)
            return std::nullopt;
    }
}
