// The DDE transport's frame reader on bytes as a peer might send them. The
// first byte sets the size of the pieces the bytes arrive in. Every frame
// read must encode back to exactly the bytes it came from, and once a frame
// was malformed the reader stays broken.
#include <cstdint>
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
    while (given < stream.size() && !broken) {
        const size_t count = std::min(piece, stream.size() - given);
        reader.Append(bytes + given, count);
        given += count;
        while (true) {
            const base::Result<std::optional<win::dde::Frame>> next = reader.Next();
            if (!next) {
                broken = true;
                break;
            }
            if (!next->has_value()) break;
            const base::Result<std::string> encoded = win::dde::EncodeFrame(**next);
            if (!encoded) kivfuzz::Fail("a frame read cannot be encoded");
            if (stream.compare(consumed, encoded->size(), *encoded) != 0) {
                kivfuzz::Fail("a frame read encodes to other bytes");
            }
            consumed += encoded->size();
        }
    }
    if (broken) {
        reader.Append(bytes, size - 1);
        if (!reader.Broken() || reader.Next().ok()) {
            kivfuzz::Fail("a broken reader read on");
        }
    }
    return 0;
}
