#include <gtest/gtest.h>

#include <string>

#include "common/nordic.h"

namespace {

struct CaseCase {
    unsigned char c;
    unsigned char upper;  // ToUpperNordic
    unsigned char lower;  // ToLowerNordic
    unsigned char collectorUpper;
    unsigned char collectorLower;
};

TEST(NordicCase, MapsLatinAndNordicLettersOnly) {
    const CaseCase cases[] = {
        {'a', 'A', 'a', 'A', 'a'},      {'z', 'Z', 'z', 'Z', 'z'}, {'M', 'M', 'm', 'M', 'm'},
        {0xE6, 0xC6, 0xE6, 0xE6, 0xE6},  // æ: the collector leaves it
        {0xC6, 0xC6, 0xE6, 0xC6, 0xC6},  // Æ
        {0xE4, 0xC4, 0xE4, 0xC4, 0xE4},  // ä
        {0xC5, 0xC5, 0xE5, 0xC5, 0xE5},  // Å
        {0xC9, 0xC9, 0xE9, 0xC9, 0xE9},  // É
        {0xF6, 0xD6, 0xF6, 0xD6, 0xF6},  // ö
        {0xD8, 0xD8, 0xF8, 0xD8, 0xF8},  // Ø
        {0xFC, 0xFC, 0xFC, 0xFC, 0xFC},  // ü has no pair here
        {0xDC, 0xDC, 0xDC, 0xDC, 0xDC},  // Ü
        {0xE8, 0xE8, 0xE8, 0xE8, 0xE8},  // è
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // ÿ
        {0xDF, 0xDF, 0xDF, 0xDF, 0xDF},  // ß
        {'1', '1', '1', '1', '1'},      {'@', '@', '@', '@', '@'}, {'[', '[', '[', '[', '['},
        {0x80, 0x80, 0x80, 0x80, 0x80},
    };
    for (const CaseCase& c : cases) {
        const char ch = static_cast<char>(c.c);
        SCOPED_TRACE(testing::Message() << "character 0x" << std::hex << int{c.c});
        EXPECT_EQ(static_cast<unsigned char>(ToUpperNordic(ch)), c.upper);
        EXPECT_EQ(static_cast<unsigned char>(ToLowerNordic(ch)), c.lower);
        EXPECT_EQ(static_cast<unsigned char>(ToUpperCollector(ch)), c.collectorUpper);
        EXPECT_EQ(static_cast<unsigned char>(ToLowerCollector(ch)), c.collectorLower);
    }
}

TEST(NordicCase, MapsATextWhereItStands) {
    std::string text = "Sm\xF6rg\xE5s \xE6 \xFC Caf\xC9";
    char* data = text.data();
    EXPECT_EQ(UpperInPlace(data), data);
    EXPECT_EQ(text, "SM\xD6RG\xC5S \xC6 \xFC CAF\xC9");
    EXPECT_EQ(LowerInPlace(data), data);
    EXPECT_EQ(text, "sm\xF6rg\xE5s \xE6 \xFC caf\xE9");

    std::string collector = "\xE6gir \xF8l";
    EXPECT_EQ(CollectorUpperInPlace(collector.data()), collector.data());
    EXPECT_EQ(collector, "\xE6GIR \xD8L");
    EXPECT_EQ(CollectorLowerInPlace(collector.data()), collector.data());
    EXPECT_EQ(collector, "\xE6gir \xF8l");
}

TEST(NordicCase, EmptyTextStaysEmptyAndTheEndStays) {
    char empty[4] = {'\0', 'x', 'y', '\0'};
    EXPECT_EQ(UpperInPlace(empty), empty);
    EXPECT_EQ(LowerInPlace(empty), empty);
    EXPECT_EQ(CollectorUpperInPlace(empty), empty);
    // Nothing after the terminating NUL is touched.
    EXPECT_EQ(std::string(empty, 4), std::string("\0xy\0", 4));
}

}  // namespace
