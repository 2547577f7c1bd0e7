/*
 * Pins the decimal parser at the edges of 16-bit and 32-bit integers: the value, the characters
 * used and the overflow flag. One table mixes three option sets over int16_t, and the other tests
 * take the 32-bit limits. Text without a number gives value 0 with 0 characters used, which sets
 * it apart from a parsed zero.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using base::DecimalOptions;
using base::LeadingBlanks;
using base::Overflow;
using base::ParseDecimal;
using base::Sign;

struct Case {
    std::string text;
    DecimalOptions options;
    int64_t expected;
    // Counts from the start of the text, skipped blanks and sign included: "  42abc" uses 2 + 2 =
    // 4. Digits past the limit count too.
    size_t used;
};

constexpr DecimalOptions kSaturate{};
// Wrapping keeps the low 16 bits for int16_t: 65537 - 65536 = 1, and -65535 + 65536 = 1.
constexpr DecimalOptions kWrap{Overflow::Wrap, LeadingBlanks::Skip, Sign::Accept};
// The text must begin with a digit, so " 12" and "-12" both use nothing.
constexpr DecimalOptions kDigitsAtStart{Overflow::Saturate, LeadingBlanks::Keep, Sign::DigitsOnly};

TEST(Decimal, Int16CasesAsTheBoardReadsThem) {
    const Case cases[] = {
        {"123", kSaturate, 123, 3},
        {"  42abc", kSaturate, 42, 4},
        {"\t-7,", kSaturate, -7, 3},
        {"+5", kSaturate, 5, 2},
        {"", kSaturate, 0, 0},
        {"abc", kSaturate, 0, 0},
        {"-", kSaturate, 0, 0},
        {"- 5", kSaturate, 0, 0},
        {"32767", kSaturate, 32767, 5},
        {"32768", kSaturate, 32767, 5},
        {"-32768", kSaturate, -32768, 6},
        {"-32769", kSaturate, -32768, 6},
        {"999999999999999999999", kSaturate, 32767, 21},
        {"32768", kWrap, -32768, 5},
        {"65537", kWrap, 1, 5},
        {"-65535", kWrap, 1, 6},
        {" 12", kDigitsAtStart, 0, 0},
        {"-12", kDigitsAtStart, 0, 0},
    };
    for (const Case& c : cases) {
        const auto result = ParseDecimal<int16_t>(c.text, c.options);
        EXPECT_EQ(result.value, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(result.used, c.used) << '"' << c.text << '"';
    }
}

TEST(Decimal, UnsignedMillisecondsSaturateOrWrap) {
    const DecimalOptions digits{Overflow::Saturate, LeadingBlanks::Skip, Sign::DigitsOnly};
    EXPECT_EQ(ParseDecimal<uint32_t>("4294967295", digits).value, 4294967295u);
    EXPECT_EQ(ParseDecimal<uint32_t>("4294967296", digits).value, 4294967295u);
    // This is 2^64 + 100, which a plain 64-bit sum would wrap to 100, a value that seems to fit.
    EXPECT_EQ(ParseDecimal<uint32_t>("18446744073709551716", digits).value, 4294967295u);
    EXPECT_TRUE(ParseDecimal<uint32_t>("4294967296", digits).overflowed);
    const DecimalOptions wrap{Overflow::Wrap, LeadingBlanks::Skip, Sign::DigitsOnly};
    EXPECT_EQ(ParseDecimal<uint32_t>("4294967396", wrap).value, 100u);
}

TEST(Decimal, Int32LimitsExactly) {
    EXPECT_EQ(ParseDecimal<int32_t>("2147483647").value, INT32_MAX);
    EXPECT_FALSE(ParseDecimal<int32_t>("2147483647").overflowed);
    EXPECT_EQ(ParseDecimal<int32_t>("2147483648").value, INT32_MAX);
    // The negative limit is one further from zero than the positive one, so 2147483648 saturates
    // only without the minus.
    EXPECT_EQ(ParseDecimal<int32_t>("-2147483648").value, INT32_MIN);
    EXPECT_FALSE(ParseDecimal<int32_t>("-2147483648").overflowed);
    EXPECT_EQ(ParseDecimal<int32_t>("-2147483649").value, INT32_MIN);
}

}  // namespace
