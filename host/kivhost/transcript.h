// kivhost's transcript: one line per host call, in call order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/kivhost/plugin_runner.h"

// Bytes below 32 and 127 as \xNN, other bytes as Latin-1 converted to UTF-8.
std::string TranscriptText(std::string_view latin1);

// Prints "<kind>: <text>" (the text already escaped) and flushes.
void TranscriptLine(const char* kind, const std::string& text);

// Turns each host call into its transcript line ("status", "log", "message",
// "show", "flag set", "flag clear", "text") and hands it to Line.
class TranscriptEvents : public HostEvents {
  public:
    void Status(const char* text) override;
    void Log(const char* text) override;
    void Message(const char* text, const char* caption, uint16_t style) override;
    void ShowScreen(const char* fileName) override;
    void ScreenFlag(const char* flagName, bool set) override;
    void TextCommand(const char* command, const char* fileName) override;

    // One line: its kind and its text, already escaped.
    virtual void Line(const char* kind, const std::string& text) = 0;
};
