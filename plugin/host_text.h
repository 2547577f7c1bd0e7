// Texts both plug-ins hand to the host: their log colour codes, the style of
// their message boxes, and the reading of their parameter text.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's colour codes in a log line: a highlight colour and back.
inline constexpr const char* kLogHighlight =
    "\x7f"
    "C!";
inline constexpr const char* kLogNormal =
    "\x7f"
    "C ";

// The plug-ins' message boxes carry the exclamation icon.
inline constexpr uint16_t kExclamationStyle = 48;

// Copies the next white-space separated word of a parameter text, cut to
// size - 1 characters (the rest of a longer word is skipped with it).
// Returns the position after the word.
const char* NextWord(const char* text, char* word, size_t size);
