// Case mapping that knows the Nordic letters of the Windows character set.
#pragma once

// a-z and A-Z, and the pairs Ä/ä, Å/å, Æ/æ, É/é, Ö/ö, Ø/ø (ISO 8859-1 positions);
// every other character stays as it is (so 'ü' has no capital here).
char ToUpperNordic(char c);
char ToLowerNordic(char c);
// Map every character of a NUL-terminated text where it stands; return it.
char* UpperInPlace(char* text);
char* LowerInPlace(char* text);

// The collector's mapping: the same pairs except Æ and æ, which it leaves unchanged.
char ToUpperCollector(char c);
char ToLowerCollector(char c);
char* CollectorUpperInPlace(char* text);
char* CollectorLowerInPlace(char* text);
