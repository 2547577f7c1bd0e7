#include "host/kivhost/transcript.h"

#include <cstdio>

std::string TranscriptText(std::string_view latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x20 || c == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void TranscriptLine(const char* kind, const std::string& text) {
    std::printf("%s: %s\n", kind, text.c_str());
    std::fflush(stdout);
}
