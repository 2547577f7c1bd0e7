#include "common/nordic.h"

namespace {

struct LetterPair {
    unsigned char capital;
    unsigned char small;
};

constexpr LetterPair kAe = {0xC6, 0xE6};  // Æ æ: the pair the collector leaves alone
constexpr LetterPair kNordicPairs[] = {
    {0xC4, 0xE4},  // Ä ä
    {0xC5, 0xE5},  // Å å
    {0xC6, 0xE6},  // Æ æ
    {0xC9, 0xE9},  // É é
    {0xD6, 0xF6},  // Ö ö
    {0xD8, 0xF8},  // Ø ø
};

enum class AePair { Mapped, Unchanged };

char Upper(char c, AePair ae) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
    for (const LetterPair& pair : kNordicPairs) {
        if (u == pair.small && (ae == AePair::Mapped || pair.small != kAe.small)) {
            return static_cast<char>(pair.capital);
        }
    }
    return c;
}

char Lower(char c, AePair ae) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u - 'A' + 'a');
    for (const LetterPair& pair : kNordicPairs) {
        if (u == pair.capital && (ae == AePair::Mapped || pair.capital != kAe.capital)) {
            return static_cast<char>(pair.small);
        }
    }
    return c;
}

template <char (*Map)(char)>
char* MapInPlace(char* text) {
    for (char* p = text; *p != '\0'; ++p) *p = Map(*p);
    return text;
}

}  // namespace

char ToUpperNordic(char c) { return Upper(c, AePair::Mapped); }
char ToLowerNordic(char c) { return Lower(c, AePair::Mapped); }
char* UpperInPlace(char* text) { return MapInPlace<ToUpperNordic>(text); }
char* LowerInPlace(char* text) { return MapInPlace<ToLowerNordic>(text); }

char ToUpperCollector(char c) { return Upper(c, AePair::Unchanged); }
char ToLowerCollector(char c) { return Lower(c, AePair::Unchanged); }
char* CollectorUpperInPlace(char* text) { return MapInPlace<ToUpperCollector>(text); }
char* CollectorLowerInPlace(char* text) { return MapInPlace<ToLowerCollector>(text); }
