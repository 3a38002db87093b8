#pragma once

#include "platform/unique_fd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <optional>
#include <vector>

// One message with the descriptors it carries.
struct PdfHelperFrame {
    QByteArray message;
    std::vector<UniqueFd> descriptors;
};

// Frames over a connected local stream socket, between the program and the engine's helper.
// On the socket a frame is a 4-byte little-endian length, a 1-byte descriptor count and the
// message; its descriptors travel with its first bytes. Anything that does not fit this
// (a length beyond the limit, descriptors missing or left over, more than a frame may carry)
// makes the channel malformed for good.
class PdfHelperChannel {
public:
    static constexpr int kMaximumDescriptors = 4;

    PdfHelperChannel() = default;
    explicit PdfHelperChannel(UniqueFd socket);

    int descriptor() const { return _socket.get(); }
    bool isOpen() const { return _socket.isValid(); }
    void close();

    // Writes the whole frame, waiting while the socket is full. False when the peer is gone.
    bool send(QByteArrayView message, const std::vector<int>& descriptors = {});

    enum class ReadStatus { Read, Nothing, Closed, Malformed };
    // Reads what the socket holds now without waiting (on a non-blocking socket) or waits
    // for something (on a blocking one). Closed: the peer is gone and every whole frame was read.
    ReadStatus readAvailable();
    // The next whole frame read so far.
    std::optional<PdfHelperFrame> takeFrame();
    // Whether the bytes read so far break the frame format.
    bool isMalformed() const { return _malformed; }
    // Whether bytes already read from the socket wait to be taken: part or all of a frame that
    // came with the one taken last, which polling the socket no longer shows.
    bool holdsUnreadBytes() const { return !_buffer.isEmpty(); }

    // Reads until a whole frame is there (on a blocking socket); nullopt when the peer is gone
    // or the frame format is broken.
    std::optional<PdfHelperFrame> receive();

private:
    UniqueFd _socket;
    QByteArray _buffer;
    std::deque<UniqueFd> _received;
    bool _malformed = false;
};
