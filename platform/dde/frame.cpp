#include "platform/dde/frame.h"

#include <algorithm>
#include <cstring>

#include "base/endian.h"

namespace win::dde {
namespace {

void PutU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

void PutU16(std::string& out, uint16_t value) { base::AppendLE16(out, value); }

void PutU32(std::string& out, uint32_t value) { base::AppendLE32(out, value); }

bool PutAtom(std::string& out, const std::string& name) {
    if (name.size() > kMaxAtomName) return false;
    PutU16(out, static_cast<uint16_t>(name.size()));
    out += name;
    return true;
}

// Reads fields from a frame body; every read checks what is left, so no
// length a peer sends can move it past the body.
class Cursor {
  public:
    Cursor(const char* data, size_t size) : data_(data), size_(size) {}

    bool U8(uint8_t& value) {
        if (size_ - pos_ < 1) return false;
        value = static_cast<uint8_t>(data_[pos_++]);
        return true;
    }
    bool U16(uint16_t& value) {
        if (size_ - pos_ < 2) return false;
        value = base::ReadLE16(data_ + pos_);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& value) {
        if (size_ - pos_ < 4) return false;
        value = base::ReadLE32(data_ + pos_);
        pos_ += 4;
        return true;
    }
    bool Bytes(size_t count, std::string& out) {
        if (size_ - pos_ < count) return false;
        out.assign(data_ + pos_, count);
        pos_ += count;
        return true;
    }
    // The next `count` bytes where they stand, without copying them.
    bool View(size_t count, const char*& at) {
        if (size_ - pos_ < count) return false;
        at = data_ + pos_;
        pos_ += count;
        return true;
    }
    bool Atom(std::string& out) {
        uint16_t length = 0;
        return U16(length) && length <= kMaxAtomName && Bytes(length, out);
    }
    bool AtEnd() const { return pos_ == size_; }

  private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool DecodeBlock(Cursor& in, Frame& frame) {
    uint32_t blockSize = 0;
    const char* block = nullptr;
    if (!in.U32(blockSize) || !in.View(blockSize, block)) return false;
    // The block itself: flag word, format name, data to its end. A block
    // shorter than its own header is malformed. The data is copied once,
    // from where it stands in the frame.
    Cursor inner(block, blockSize);
    if (!inner.U16(frame.flags) || !inner.Atom(frame.format)) return false;
    const size_t header = 4 + frame.format.size();
    frame.data.assign(block + header, blockSize - header);
    return true;
}

}  // namespace

base::Result<std::string> EncodeFrameHead(const Frame& frame) {
    // Room for the length is kept in front; it is filled in at the end, and
    // counts the data that follows the head.
    constexpr size_t kPrefix = 4;
    std::string head(kPrefix, '\0');
    head.reserve(kPrefix + 64 + frame.item.size() + frame.format.size() + frame.application.size() +
                 frame.topic.size());
    PutU8(head, static_cast<uint8_t>(frame.kind));
    bool ok = true;
    size_t dataSize = 0;
    switch (frame.kind) {
        case FrameKind::Initiate:
            ok = PutAtom(head, frame.application) && PutAtom(head, frame.topic);
            break;
        case FrameKind::Ack:
            PutU8(head, static_cast<uint8_t>(frame.ackOf));
            PutU16(head, frame.status);
            if (frame.ackOf == AckOf::Initiate) {
                ok = PutAtom(head, frame.application) && PutAtom(head, frame.topic);
            } else if (frame.ackOf == AckOf::Item) {
                ok = PutAtom(head, frame.item);
            }
            break;
        case FrameKind::Request:
            ok = PutAtom(head, frame.format) && PutAtom(head, frame.item);
            break;
        case FrameKind::Data: {
            ok = PutAtom(head, frame.item);
            if (frame.format.size() > kMaxAtomName || frame.data.size() > kMaxFrameSize) {
                return base::MakeError("data block too large for a frame");
            }
            const size_t blockSize = 4 + frame.format.size() + frame.data.size();
            PutU32(head, static_cast<uint32_t>(blockSize));
            PutU16(head, frame.flags);
            PutAtom(head, frame.format);
            dataSize = frame.data.size();
            break;
        }
        case FrameKind::Execute:
            if (frame.data.size() > kMaxFrameSize) {
                return base::MakeError("execute command too large for a frame");
            }
            PutU32(head, static_cast<uint32_t>(frame.data.size()));
            dataSize = frame.data.size();
            break;
        case FrameKind::Terminate:
            break;
    }
    const size_t length = head.size() - kPrefix + dataSize;
    if (!ok) return base::MakeError("atom name longer than 255 characters");
    if (length > kMaxFrameSize) return base::MakeError("frame larger than 16 MiB");
    base::WriteLE32(head.data(), static_cast<uint32_t>(length));
    return head;
}

base::Result<std::string> EncodeFrame(const Frame& frame) {
    base::Result<std::string> head = EncodeFrameHead(frame);
    if (!head || !DataFollowsHead(frame)) return head;
    std::string bytes = std::move(head).value();
    bytes.reserve(bytes.size() + frame.data.size());
    bytes += frame.data;
    return bytes;
}

base::Result<Frame> DecodeFrameBody(const char* body, size_t size) {
    Frame frame;
    Cursor in(body, size);
    uint8_t kind = 0;
    if (!in.U8(kind)) return base::MakeError("empty frame");
    bool ok = false;
    switch (static_cast<FrameKind>(kind)) {
        case FrameKind::Initiate:
            ok = in.Atom(frame.application) && in.Atom(frame.topic);
            break;
        case FrameKind::Ack: {
            uint8_t of = 0;
            ok = in.U8(of) && in.U16(frame.status);
            frame.ackOf = static_cast<AckOf>(of);
            if (!ok) break;
            if (frame.ackOf == AckOf::Initiate) {
                ok = in.Atom(frame.application) && in.Atom(frame.topic);
            } else if (frame.ackOf == AckOf::Item) {
                ok = in.Atom(frame.item);
            } else {
                ok = frame.ackOf == AckOf::Execute;
            }
            break;
        }
        case FrameKind::Request:
            ok = in.Atom(frame.format) && in.Atom(frame.item);
            break;
        case FrameKind::Data:
            ok = in.Atom(frame.item) && DecodeBlock(in, frame);
            break;
        case FrameKind::Execute: {
            uint32_t length = 0;
            ok = in.U32(length) && in.Bytes(length, frame.data);
            break;
        }
        case FrameKind::Terminate:
            ok = true;
            break;
        default:
            return base::MakeError("unknown frame kind " + std::to_string(kind));
    }
    frame.kind = static_cast<FrameKind>(kind);
    if (!ok) return base::MakeError("malformed frame of kind " + std::to_string(kind));
    // Bytes left over after the last field mean the two sides disagree about
    // the frame; such a frame is not trusted either.
    if (!in.AtEnd()) return base::MakeError("bytes after the last field of a frame");
    return frame;
}

void FrameReader::Append(const char* bytes, size_t count) {
    if (broken_ || count == 0) return;
    std::memcpy(Space(count), bytes, count);
    Commit(count);
}

char* FrameReader::Space(size_t count) {
    // Drop what has been consumed before the buffer grows again.
    if (start_ > 0 && start_ == size_) {
        size_ = start_ = 0;
    } else if (start_ > 65536) {
        std::memmove(buffer_.get(), buffer_.get() + start_, size_ - start_);
        size_ -= start_;
        start_ = 0;
    }
    if (capacity_ - size_ < count) {
        const size_t capacity = std::max(size_ + count, 2 * capacity_);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    return buffer_.get() + size_;
}

void FrameReader::Commit(size_t count) {
    if (broken_) return;
    size_ += std::min(count, capacity_ - size_);
}

std::optional<FrameReader::DataHead> FrameReader::PendingDataHead(size_t minimum) const {
    if (broken_) return std::nullopt;
    const size_t available = size_ - start_;
    if (available < 5) return std::nullopt;
    const char* at = buffer_.get() + start_;
    const uint32_t length = base::ReadLE32(at);
    if (length == 0 || length > kMaxFrameSize || available - 4 >= length) return std::nullopt;
    if (static_cast<FrameKind>(at[4]) != FrameKind::Data) return std::nullopt;
    // The fields as DecodeFrameBody reads them, from the bytes that are here.
    Cursor in(at + 4, std::min<size_t>(available - 4, length));
    DataHead head;
    head.frame.kind = FrameKind::Data;
    uint8_t kind = 0;
    uint32_t blockSize = 0;
    if (!in.U8(kind) || !in.Atom(head.frame.item) || !in.U32(blockSize)) return std::nullopt;
    const size_t blockStart = 1 + 2 + head.frame.item.size() + 4;
    // The block must reach exactly to the frame's end, and hold its header.
    if (blockSize != length - blockStart) return std::nullopt;
    if (!in.U16(head.frame.flags) || !in.Atom(head.frame.format)) return std::nullopt;
    const size_t blockHeader = 4 + head.frame.format.size();
    if (blockHeader > blockSize) return std::nullopt;
    head.headSize = 4 + blockStart + blockHeader;
    head.dataSize = blockSize - blockHeader;
    if (head.dataSize < minimum) return std::nullopt;
    head.dataHere = at + head.headSize;
    head.dataHereSize = available - head.headSize;
    return head;
}

void FrameReader::Drop(size_t count) { start_ += std::min(count, size_ - start_); }

base::Result<std::optional<Frame>> FrameReader::Next() {
    if (broken_) return base::MakeError("the frames broke off at a malformed one");
    const size_t available = size_ - start_;
    if (available < 4) return std::optional<Frame>();
    const uint32_t length = base::ReadLE32(buffer_.get() + start_);
    // Judged from the prefix alone: an oversized frame is refused before any
    // of it is kept.
    if (length == 0 || length > kMaxFrameSize) {
        broken_ = true;
        return base::MakeError(length == 0 ? "empty frame" : "frame announced over 16 MiB");
    }
    if (available - 4 < length) return std::optional<Frame>();
    base::Result<Frame> frame = DecodeFrameBody(buffer_.get() + start_ + 4, length);
    start_ += 4 + length;
    if (!frame) {
        broken_ = true;
        return frame.error();
    }
    return std::optional<Frame>(std::move(frame).value());
}

}  // namespace win::dde
