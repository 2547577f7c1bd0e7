/*
 * Turns each host call into one printable line. Most of the work is in TranscriptText: every text
 * passes through it before Line gets it, so a line break inside a plug-in's text cannot split a
 * transcript line. Where a line goes is left to the subclass's Line, which can hand it to
 * TranscriptLine for standard output.
 */
#include "host/kivhost/transcript.h"

#include <cstdio>

std::string TranscriptText(std::string_view latin1) {
    std::string out;
    // Taken as unsigned, since a plain char may be negative from 0x80 up and would then pass the c
    // < 0x20 test.
    for (unsigned char c : latin1) {
        if (c < 0x20 || c == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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

void TranscriptEvents::Status(const char* text) { Line("status", TranscriptText(text)); }

void TranscriptEvents::Log(const char* text) { Line("log", TranscriptText(text)); }

void TranscriptEvents::Message(const char* text, const char* caption, uint16_t style) {
    Line("message",
         TranscriptText(caption) + " | " + TranscriptText(text) + " | " + std::to_string(style));
}

void TranscriptEvents::ShowScreen(const char* fileName) { Line("show", TranscriptText(fileName)); }

void TranscriptEvents::ScreenFlag(const char* flagName, bool set) {
    Line(set ? "flag set" : "flag clear", TranscriptText(flagName));
}

void TranscriptEvents::TextCommand(const char* command, const char* fileName) {
    Line("text", TranscriptText(command) + " | " + TranscriptText(fileName));
}
