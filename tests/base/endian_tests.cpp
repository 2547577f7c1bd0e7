/*
 * Checks that 16-bit and 32-bit values are written, appended and read back low byte first, signed
 * and unsigned, also at offset 2.
 */
#include "base/endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Endian, WordsLowByteFirst) {
    uint8_t bytes[6] = {};
    base::WriteLE16(bytes, 0xBEEF);
    base::WriteLE32(bytes + 2, 0x12345678);
    const uint8_t expected[6] = {0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    EXPECT_EQ(base::ReadLE16(bytes), 0xBEEF);
    EXPECT_EQ(base::ReadLE16Signed(bytes), static_cast<int16_t>(0xBEEF));
    EXPECT_EQ(base::ReadLE32(bytes + 2), 0x12345678u);

    std::string out;
    base::AppendLE16(out, 0xFFFE);
    base::AppendLE32(out, 0x80000001u);
    // The length 6 is needed because the literal holds zero bytes; without it the string would end
    // after three.
    EXPECT_EQ(out, std::string("\xFE\xFF\x01\x00\x00\x80", 6));
    EXPECT_EQ(base::ReadLE32Signed(out.data() + 2), INT32_MIN + 1);
}
