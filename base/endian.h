// Little-endian words in byte buffers: every binary layout of the board
// (screen records, Grail answers, exclusion files, version resources, DDE
// frames) stores its 16- and 32-bit values low byte first, whatever the CPU.
#pragma once

#include <cstdint>
#include <string>

namespace base {

inline uint16_t ReadLE16(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadLE32(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline int16_t ReadLE16Signed(const void* at) { return static_cast<int16_t>(ReadLE16(at)); }
inline int32_t ReadLE32Signed(const void* at) { return static_cast<int32_t>(ReadLE32(at)); }

inline void WriteLE16(void* at, uint16_t value) {
    auto* p = static_cast<uint8_t*>(at);
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLE32(void* at, uint32_t value) {
    auto* p = static_cast<uint8_t*>(at);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void AppendLE16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void AppendLE32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace base
