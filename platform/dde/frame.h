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
#include <string>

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

// The frame with its length prefix, or an empty text when a field is too long
// to be encoded (an atom over 255 characters, a frame over kMaxFrameSize).
std::string EncodeFrame(const Frame& frame);

// Takes bytes as they arrive and yields whole frames. Once a frame was
// malformed the reader stays broken: the conversation is over.
class FrameReader {
  public:
    enum class Result { NeedMore, Frame, Malformed };

    void Append(const char* bytes, size_t count);
    // The next whole frame into `frame`, if one is there.
    Result Next(Frame& frame);
    bool Broken() const { return broken_; }

  private:
    std::string buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

// Decodes one frame body (without the length prefix). False when malformed.
bool DecodeFrameBody(const char* body, size_t size, Frame& frame);

}  // namespace win::dde
