// The Windows ANSI (code page 1252) character-set case functions.
#pragma once

#include <cstdint>

namespace win {

char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
// In place; return their argument.
char* AnsiUpper(char* text);
char* AnsiLower(char* text);
uint32_t AnsiUpperBuff(char* text, uint32_t length);
uint32_t AnsiLowerBuff(char* text, uint32_t length);
bool IsCharUpper(char c);
bool IsCharLower(char c);
bool IsCharAlpha(char c);
bool IsCharAlphaNumeric(char c);
// Case-insensitive comparison in code page 1252: <0, 0, >0.
int lstrcmpi(const char* a, const char* b);

}  // namespace win
