#include "platform/dde/frame.h"

#include <cstring>

namespace win::dde {
namespace {

void PutU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

void PutU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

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
        value = static_cast<uint16_t>(static_cast<uint8_t>(data_[pos_]) |
                                      static_cast<uint8_t>(data_[pos_ + 1]) << 8);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& value) {
        if (size_ - pos_ < 4) return false;
        value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data_[pos_ + i]);
        pos_ += 4;
        return true;
    }
    bool Bytes(size_t count, std::string& out) {
        if (size_ - pos_ < count) return false;
        out.assign(data_ + pos_, count);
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
    if (!in.U32(blockSize)) return false;
    std::string block;
    if (!in.Bytes(blockSize, block)) return false;
    // The block itself: flag word, format name, data to its end. A block
    // shorter than its own header is malformed.
    Cursor inner(block.data(), block.size());
    if (!inner.U16(frame.flags) || !inner.Atom(frame.format)) return false;
    const size_t header = 4 + frame.format.size();
    frame.data.assign(block, header, std::string::npos);
    return true;
}

}  // namespace

std::string EncodeFrame(const Frame& frame) {
    std::string body;
    PutU8(body, static_cast<uint8_t>(frame.kind));
    bool ok = true;
    switch (frame.kind) {
        case FrameKind::Initiate:
            ok = PutAtom(body, frame.application) && PutAtom(body, frame.topic);
            break;
        case FrameKind::Ack:
            PutU8(body, static_cast<uint8_t>(frame.ackOf));
            PutU16(body, frame.status);
            if (frame.ackOf == AckOf::Initiate) {
                ok = PutAtom(body, frame.application) && PutAtom(body, frame.topic);
            } else if (frame.ackOf == AckOf::Item) {
                ok = PutAtom(body, frame.item);
            }
            break;
        case FrameKind::Request:
            ok = PutAtom(body, frame.format) && PutAtom(body, frame.item);
            break;
        case FrameKind::Data: {
            ok = PutAtom(body, frame.item);
            if (frame.format.size() > kMaxAtomName || frame.data.size() > kMaxFrameSize) {
                return {};
            }
            const size_t blockSize = 4 + frame.format.size() + frame.data.size();
            PutU32(body, static_cast<uint32_t>(blockSize));
            PutU16(body, frame.flags);
            PutAtom(body, frame.format);
            body += frame.data;
            break;
        }
        case FrameKind::Execute:
            if (frame.data.size() > kMaxFrameSize) return {};
            PutU32(body, static_cast<uint32_t>(frame.data.size()));
            body += frame.data;
            break;
        case FrameKind::Terminate:
            break;
    }
    if (!ok || body.size() > kMaxFrameSize) return {};
    std::string out;
    out.reserve(4 + body.size());
    PutU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

bool DecodeFrameBody(const char* body, size_t size, Frame& frame) {
    frame = Frame{};
    Cursor in(body, size);
    uint8_t kind = 0;
    if (!in.U8(kind)) return false;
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
            return false;
    }
    frame.kind = static_cast<FrameKind>(kind);
    // Bytes left over after the last field mean the two sides disagree about
    // the frame; such a frame is not trusted either.
    return ok && in.AtEnd();
}

void FrameReader::Append(const char* bytes, size_t count) {
    if (broken_) return;
    // Drop what has been consumed before the buffer grows again.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes, count);
}

FrameReader::Result FrameReader::Next(Frame& frame) {
    if (broken_) return Result::Malformed;
    const size_t available = buffer_.size() - start_;
    if (available < 4) return Result::NeedMore;
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) {
        length = length << 8 | static_cast<uint8_t>(buffer_[start_ + i]);
    }
    // Judged from the prefix alone: an oversized frame is refused before any
    // of it is kept.
    if (length == 0 || length > kMaxFrameSize) {
        broken_ = true;
        return Result::Malformed;
    }
    if (available - 4 < length) return Result::NeedMore;
    const bool ok = DecodeFrameBody(buffer_.data() + start_ + 4, length, frame);
    start_ += 4 + length;
    if (!ok) {
        broken_ = true;
        return Result::Malformed;
    }
    return Result::Frame;
}

}  // namespace win::dde
