// kivhost's transcript: one line on stdout per host call, in call order.
#pragma once

#include <string>
#include <string_view>

// Bytes below 32 and 127 as \xNN, other bytes as Latin-1 converted to UTF-8.
std::string TranscriptText(std::string_view latin1);

// Prints "<kind>: <text>" (the text already escaped) and flushes.
void TranscriptLine(const char* kind, const std::string& text);
