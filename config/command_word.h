// The command word of kvconfig: its first command-line argument.
#pragma once

inline constexpr int kCommandWordSize = 256;  // at most 255 characters are kept

inline constexpr char kCommandNone[] = "no";  // started without arguments
inline constexpr char kCommandAbout[] = "/about";
inline constexpr char kCommandGeneralStart[] = "/generalstart";

// Copies the first argument (cut to 255 characters) into the buffer, or "no"
// when there is none; further arguments are ignored.
void TakeCommandWord(int argc, const char* const* argv, char (&word)[kCommandWordSize]);

// Only an exact, case-sensitive match counts: "/GeneralStart" is no switch.
bool IsCommand(const char* word, const char* command);
