/*
 * Checks the Windows-1252 case conversion, the character classification and the case-blind
 * comparison of platform/ansi.h. Letters are written as byte values, so the expected results don't
 * depend on the encoding of the source. The first two tests work on single characters, the later
 * ones on whole strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ansi.h"

namespace {

struct Pair {
    unsigned char lower;
    unsigned char upper;
};

TEST(AnsiCase, MapsTheLettersOfCodePage1252BothWays) {
    std::vector<Pair> pairs = {{'a', 'A'},   {'z', 'Z'},   {0x9A, 0x8A},
                               {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    // From 0xE0 to 0xFE a capital sits 0x20 below its small letter, so 0xE4 pairs with 0xC4. 0xF7
    // is skipped because it and 0xD7 are signs, not letters. 0xFF is listed by hand above because
    // its capital is 0x9F, not 0xDF.
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7)
            pairs.push_back({static_cast<unsigned char>(b), static_cast<unsigned char>(b - 0x20)});
    }
    for (const Pair& p : pairs) {
        const char lower = static_cast<char>(p.lower);
        const char upper = static_cast<char>(p.upper);
        EXPECT_EQ(win::AnsiUpperChar(lower), upper) << int(p.lower);
        EXPECT_EQ(win::AnsiLowerChar(upper), lower) << int(p.upper);
        EXPECT_TRUE(win::IsCharLower(lower) && win::IsCharUpper(upper)) << int(p.lower);
    }
}

TEST(AnsiCase, LeavesEverythingElseAlone) {
    // Sharp s, micro sign, division and multiplication signs, digits, symbols.
    for (int b : {0xDF, 0xB5, 0xF7, 0xD7, int('0'), int('@'), int('['), 0x80, 0xA0}) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(win::AnsiUpperChar(c), c) << int(b);
        EXPECT_EQ(win::AnsiLowerChar(c), c) << int(b);
        EXPECT_FALSE(win::IsCharUpper(c)) << int(b);
    }
    EXPECT_TRUE(win::IsCharLower(static_cast<char>(0xDF)));
    EXPECT_TRUE(win::IsCharAlpha(static_cast<char>(0xB5)));
    EXPECT_FALSE(win::IsCharAlpha(static_cast<char>(0xF7)));
    EXPECT_FALSE(win::IsCharAlpha('5'));
    EXPECT_TRUE(win::IsCharAlphaNumeric('5'));
}

TEST(AnsiCase, StringFunctionsWorkInPlace) {
    // The literal is split after \xDF because a hex escape takes in each hex digit that follows,
    // and the next letter is an "e".
    char text[] =
        "Stra\xDF"
        "e \xE4\xF6\xFC \xFF";
    EXPECT_EQ(win::AnsiUpper(text), text);
    EXPECT_STREQ(text,
                 "STRA\xDF"
                 "E \xC4\xD6\xDC \x9F");
    // Only the first four bytes change, so "STRA" turns into "stra" while the rest stays in
    // capitals.
    EXPECT_EQ(win::AnsiLowerBuff(text, 4), 4u);
    EXPECT_STREQ(text,
                 "stra\xDF"
                 "E \xC4\xD6\xDC \x9F");
}

TEST(AnsiCase, CompareIgnoresCase) {
    EXPECT_EQ(win::lstrcmpi("TimeOut", "TIMEOUT"), 0);
    EXPECT_EQ(win::lstrcmpi("\xC5land", "\xE5LAND"), 0);
    EXPECT_LT(win::lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(win::lstrcmpi("abcd", "ABC"), 0);
    EXPECT_LT(win::lstrcmpi("", "a"), 0);
}

}  // namespace
