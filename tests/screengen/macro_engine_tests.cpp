// The macro engine through kivhost: what becomes of template text records.
#include <gtest/gtest.h>

#include <string>

#include "testing/screen_board.h"

namespace {

using kivtest::Lines;
using kivtest::ReadFixture;

class MacroEngine : public kivtest::ScreenBoardTest {
  protected:
    std::vector<std::string> GenerateLines(const std::string& fixture) {
        BuildScreen("T.SCR", ReadFixture("screengen/" + fixture));
        kivtest::ProgramResult run = Host("T.SCR");
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        return Lines(Dump("kiv00001.scr"));
    }
};

TEST_F(MacroEngine, EdgeCasesOfTheTokenScan) {
    const std::string header = "text font=0,0,14,0 colour=15 rect=0,0,100,14 ";
    std::vector<std::string> lines = GenerateLines("macro_edges.txt");
    ASSERT_EQ(lines.size(), 13u);
    const char* expected[] = {
        "\"53\"",              // a caret that starts no name vanishes
        "\"FOO\"",             //
        "\"Name: BBS.NAME\"",  // no closing caret: no token
        "\"Colour \"",         // a value token may run to the end of the text
        "\"\"",                // DEFINEBAR alone leaves an empty text
        "\"ab\"",              // USER.COMMENT vanishes
        "\"cd\"",              // so does ^INCLUDE:^
        "\"INCLUDE:file\"",    // but ^INCLUDE:file^ is no token
        "\"today\"",           // lower-case names are no tokens
        "\"^^^\"",             // nothing recognised, nothing appended: the text stays
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(lines[2 + i], header + expected[i]) << i;
    // No tokens: the text is kept, the bytes after its NUL are dropped.
    EXPECT_EQ(lines[12], "text font=1,2,14,3 colour=7 flag6 rect=5,6,7,8 \"No tokens\"");
}

TEST_F(MacroEngine, LastTokenOfARecordDecidesWhetherItIsWritten) {
    // Without statistics files the lists and graphs draw nothing, so only the
    // rewritten texts that are written remain.
    std::vector<std::string> lines = GenerateLines("drawing.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "text font=0,0,14,0 colour=15 rect=0,0,100,140 \"Page \"");
    EXPECT_EQ(lines[3], "text font=0,0,14,0 colour=15 rect=0,0,100,140 \"kept\"");
}

TEST_F(MacroEngine, LongExpansionsStillGiveAWellFramedScreen) {
    std::string longText(280, 'x');
    WriteCaller("BbsName=" + longText + "\nUserCity=" + longText + "\nUserState=" + longText +
                "\n");
    BuildScreen("LONG.SCR", ReadFixture("screengen/long_text.txt"));
    ASSERT_EQ(Host("LONG.SCR").exitStatus, 0);
    const std::string screen = Bytes("kiv00001.scr");
    // Every count byte matches its record, and every text record's count is
    // 15 plus its text's length.
    size_t i = 1;
    int texts = 0;
    while (i < screen.size()) {
        const size_t count = static_cast<unsigned char>(screen[i]);
        ASSERT_GT(count, 0u);
        ASSERT_LE(i + 1 + count, screen.size()) << "record at " << i << " runs past the end";
        if (screen[i + 1] == 8) {
            ++texts;
            const std::string text = screen.substr(i + 15, count - 14);
            ASSERT_EQ(text.back(), '\0');
            EXPECT_EQ(std::string(text.c_str()).size() + 15, count);
            EXPECT_LE(count, 255u);
        }
        i += 1 + count;
    }
    EXPECT_EQ(texts, 2);
    // The template text without its NUL keeps its first 240 characters.
    std::vector<std::string> lines = Lines(Dump("kiv00001.scr"));
    ASSERT_GE(lines.size(), 3u);
    std::string first;
    for (int k = 0; k < 240; ++k) first += static_cast<char>('A' + k % 26);
    EXPECT_EQ(lines[2], "text font=0,0,14,0 colour=15 rect=0,0,100,14 \"" + first + "\"");
}

}  // namespace
