// The frames that carry DDE messages between two processes.
//
// Every frame is a 32-bit little-endian length followed by that many bytes:
// a kind byte and the fields of that kind. Atoms travel as their names (a
// 16-bit length and the bytes, at most 255), and a data block as a 32-bit
// length and the block itself: its flag word, the name of its clipboard format
// (16-bit length and bytes) and the data up to the block's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace win::dde {

enum class FrameKind : uint8_t {
    Initiate = 1,
    Ack = 2,
    Request = 3,
    Data = 4,
    Execute = 5,
    Terminate = 6,
};

// What an Ack frame answers.
enum class AckOf : uint8_t {
    Initiate = 1,  // carries the application and topic names
    Item = 2,      // carries the item name (a data part or a request)
    Execute = 3,   // carries nothing else; the peer pairs it with its execute
};

// The longest frame a reader takes; a longer one ends the conversation.
inline constexpr uint32_t kMaxFrameSize = 16u * 1024u * 1024u;
// Atom names are at most 255 characters, as in Windows.
inline constexpr size_t kMaxAtomName = 255;

struct Frame {
    FrameKind kind = FrameKind::Terminate;
    AckOf ackOf = AckOf::Item;  // Ack only
    uint16_t status = 0;        // Ack only
    std::string application;    // Initiate; Ack of Initiate
    std::string topic;          // Initiate; Ack of Initiate
    std::string item;           // Request, Data, Ack of Item
    std::string format;         // Request; Data (the block's format name)
    uint16_t flags = 0;         // Data: the block's flag word
    std::string data;           // Data: the block's data; Execute: the command
};

// The frame with its length prefix. Fails when a field is too long to be
// encoded (an atom over 255 characters, a frame over kMaxFrameSize).
base::Result<std::string> EncodeFrame(const Frame& frame);
// The frame's bytes up to its data: for Data and Execute frames everything
// but `frame.data`, which follows on the wire as it stands; for the others the
// whole frame. A writer sends the two without joining them first.
base::Result<std::string> EncodeFrameHead(const Frame& frame);
// Whether EncodeFrameHead leaves the data out.
inline bool DataFollowsHead(const Frame& frame) {
    return frame.kind == FrameKind::Data || frame.kind == FrameKind::Execute;
}

// Takes bytes as they arrive and yields whole frames. Once a frame was
// malformed the reader stays broken: the conversation is over.
class FrameReader {
  public:
    void Append(const char* bytes, size_t count);
    // Room for `count` more bytes behind those taken so far, for a reader that
    // reads straight into it (saving a copy); Commit then takes what was read.
    char* Space(size_t count);
    void Commit(size_t count);
    // The next whole frame; nothing while its bytes have not all come. Fails
    // from the first malformed frame on.
    base::Result<std::optional<Frame>> Next();

    // A Data frame that has begun to come: its fields but the data, where its
    // data begins in the frame, how much of it is here and how long it is.
    struct DataHead {
        Frame frame;          // all but `data`
        size_t headSize = 0;  // length prefix and fields up to the data
        size_t dataSize = 0;
        const char* dataHere = nullptr;
        size_t dataHereSize = 0;
    };
    // When the bytes not taken yet begin with the well-formed head of a Data
    // frame whose data is at least `minimum` bytes and has not all come: that
    // head. A reader may then put the data where it belongs itself: it copies
    // what is here, drops the frame's bytes with Drop and reads the rest of
    // the data from its source. Nothing otherwise, and nothing for a head
    // that Next would refuse, so that the frame goes its usual way.
    std::optional<DataHead> PendingDataHead(size_t minimum) const;
    // Drops `count` of the bytes not taken yet (at most all of them).
    void Drop(size_t count);
    bool Broken() const { return broken_; }

  private:
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t size_ = 0;   // bytes taken in
    size_t start_ = 0;  // where the next frame begins
    bool broken_ = false;
};

// Decodes one frame body (without the length prefix); fails when it is
// malformed.
base::Result<Frame> DecodeFrameBody(const char* body, size_t size);

}  // namespace win::dde
