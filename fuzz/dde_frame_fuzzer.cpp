// The DDE transport's frame reader on bytes as a peer might send them. The
// first byte sets the size of the pieces the bytes arrive in. Every frame
// read must encode back to exactly the bytes it came from, and once a frame
// was malformed the reader stays broken. The head of a Data frame that the
// reader reports before the frame has come whole (for a reader that places
// the data itself) must be that of the frame as it then comes.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/dde/frame.h"

using win::dde::FrameReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::string_view stream(bytes, size - 1);

    FrameReader reader;
    size_t consumed = 0;  // bytes of the frames read so far
    size_t given = 0;
    bool broken = false;
    std::optional<FrameReader::DataHead> head;  // of the frame now coming
    std::string headData;                       // its data as far as it had come
    while (given < stream.size() && !broken) {
        const size_t count = std::min(piece, stream.size() - given);
        reader.Append(bytes + given, count);
        given += count;
        while (true) {
            if (std::optional<FrameReader::DataHead> now = reader.PendingDataHead(0)) {
                if (now->dataHereSize >= now->dataSize) kivfuzz::Fail("a whole frame as a head");
                head = std::move(now);
                headData.assign(head->dataHere, head->dataHereSize);
            }
            const base::Result<std::optional<win::dde::Frame>> next = reader.Next();
            if (!next) {
                broken = true;
                break;
            }
            if (!next->has_value()) break;
            if (head) {
                const win::dde::Frame& frame = **next;
                if (frame.kind != win::dde::FrameKind::Data || frame.item != head->frame.item ||
                    frame.format != head->frame.format || frame.flags != head->frame.flags ||
                    frame.data.size() != head->dataSize ||
                    frame.data.compare(0, headData.size(), headData) != 0) {
                    kivfuzz::Fail("a Data frame's head differs from the frame");
                }
                head.reset();
            }
            const base::Result<std::string> encoded = win::dde::EncodeFrame(**next);
            if (!encoded) kivfuzz::Fail("a frame read cannot be encoded");
            if (stream.compare(consumed, encoded->size(), *encoded) != 0) {
                kivfuzz::Fail("a frame read encodes to other bytes");
            }
            consumed += encoded->size();
        }
    }
    if (broken && head) kivfuzz::Fail("a frame with a well-formed head was refused");
    if (broken) {
        reader.Append(bytes, size - 1);
        if (!reader.Broken() || reader.Next().ok()) {
            kivfuzz::Fail("a broken reader read on");
        }
    }
    return 0;
}
