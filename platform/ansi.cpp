#include "platform/ansi.h"

namespace win {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// Code page 1252 letters that have a case partner outside the two Latin-1 blocks.
struct CasePair {
    unsigned char upper;
    unsigned char lower;
};
constexpr CasePair kExtraPairs[] = {
    {0x8A, 0x9A},  // S caron
    {0x8C, 0x9C},  // OE ligature
    {0x8E, 0x9E},  // Z caron
    {0x9F, 0xFF},  // Y diaeresis
};

bool InLatinUpperBlock(unsigned char b) { return b >= 0xC0 && b <= 0xDE && b != 0xD7; }
bool InLatinLowerBlock(unsigned char b) { return b >= 0xE0 && b <= 0xFE && b != 0xF7; }

}  // namespace

char AnsiUpperChar(char c) {
    const unsigned char b = Byte(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    if (InLatinLowerBlock(b)) return static_cast<char>(b - 0x20);
    for (const CasePair& pair : kExtraPairs) {
        if (b == pair.lower) return static_cast<char>(pair.upper);
    }
    // Sharp s and micro sign have no upper-case letter in this code page.
    return c;
}

char AnsiLowerChar(char c) {
    const unsigned char b = Byte(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
    if (InLatinUpperBlock(b)) return static_cast<char>(b + 0x20);
    for (const CasePair& pair : kExtraPairs) {
        if (b == pair.upper) return static_cast<char>(pair.lower);
    }
    return c;
}

char* AnsiUpper(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p) *p = AnsiUpperChar(*p);
    return text;
}

char* AnsiLower(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p) *p = AnsiLowerChar(*p);
    return text;
}

uint32_t AnsiUpperBuff(char* text, uint32_t length) {
    if (text == nullptr) return 0;
    for (uint32_t i = 0; i < length; ++i) text[i] = AnsiUpperChar(text[i]);
    return length;
}

uint32_t AnsiLowerBuff(char* text, uint32_t length) {
    if (text == nullptr) return 0;
    for (uint32_t i = 0; i < length; ++i) text[i] = AnsiLowerChar(text[i]);
    return length;
}

bool IsCharUpper(char c) { return AnsiLowerChar(c) != c; }

bool IsCharLower(char c) {
    const unsigned char b = Byte(c);
    if (AnsiUpperChar(c) != c) return true;
    // Lower-case letters without an upper-case partner: f hook, feminine and
    // masculine ordinals, micro sign, sharp s.
    return b == 0x83 || b == 0xAA || b == 0xB5 || b == 0xBA || b == 0xDF;
}

bool IsCharAlpha(char c) { return IsCharUpper(c) || IsCharLower(c); }

bool IsCharAlphaNumeric(char c) { return IsCharAlpha(c) || (c >= '0' && c <= '9'); }

// Ordinal comparison of the lower-case forms, as unsigned bytes.
int lstrcmpi(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (;; ++a, ++b) {
        const int ca = Byte(AnsiLowerChar(*a));
        const int cb = Byte(AnsiLowerChar(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

}  // namespace win
