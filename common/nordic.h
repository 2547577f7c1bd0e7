// Case mapping that knows the Nordic letters of the Windows character set.
#pragma once

char ToUpperNordic(char c);
char ToLowerNordic(char c);
// Map every character of a NUL-terminated text where it stands; return it.
char* UpperInPlace(char* text);
char* LowerInPlace(char* text);
