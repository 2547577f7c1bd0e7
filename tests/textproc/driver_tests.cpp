// The text driver through the host stand-in: parameter, output naming, the
// word reading and case mode, the hand-over and the failure report.
#include <gtest/gtest.h>

#include <string>

#include "tests/textproc/text_board.h"

namespace {

using kivtest::ProgramResult;

class TextDriver : public kivtest::TextBoardTest {
  protected:
    void SetUp() override {
        TextBoardTest::SetUp();
        WriteCaller("UserHandle=bob\n");
    }
};

TEST_F(TextDriver, ShowNewsWithFileNumberThreeHandsOverTheOutputName) {
    WriteCaller("UserHandle=bob\nFileNumber=3\n");
    WriteBoardFile("news.txt", "Hello ^USER.HANDLE^!");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "status: Kiv Pro TP 1.0 Working...\n"
              "text: SHOW | ktp00003.txt\n"
              "result: 2\n");
    EXPECT_EQ(BoardFile("ktp00003.txt"), "Hello bob! ");
    EXPECT_EQ(BoardFile("news.txt"), "Hello ^USER.HANDLE^!");
}

TEST_F(TextDriver, OutputIsNamedFromTheFileNumberAndTheTemplatesExtension) {
    struct Case {
        const char* parameter;
        const char* templateName;
        const char* output;
    };
    const Case cases[] = {
        {"SHOW news.txt", "news.txt", "ktp00003.txt"},
        {"SHOW news", "news", "ktp00003"},                                // no extension
        {"SHOW news.old.txt", "news.old.txt", "ktp00003.old.txt"},        // from the first '.'
        {"  VIEW \t news.txt  extra words", "news.txt", "ktp00003.txt"},  // the rest ignored
    };
    WriteCaller("FileNumber=3\n");
    for (const Case& c : cases) {
        WriteBoardFile(c.templateName, "x");
        const ProgramResult run = TextHost(c.parameter);
        EXPECT_EQ(run.exitStatus, 0) << c.parameter;
        const std::string command =
            std::string(c.parameter).find("VIEW") != std::string::npos ? "VIEW" : "SHOW";
        EXPECT_NE(run.out.find("text: " + command + " | " + c.output + "\n"), std::string::npos)
            << run.out;
        EXPECT_EQ(BoardFile(c.output), "x ") << c.parameter;
        std::filesystem::remove(board / c.output);
    }
}

TEST_F(TextDriver, WordsAreSplitAtBlanksOnly) {
    const std::string piece(254, 'a');
    struct Case {
        std::string text;
        std::string output;
    };
    const Case cases[] = {
        {"Hello ^USER.HANDLE^!", "Hello bob! "},
        {"two  blanks", "two  blanks "},  // every blank stays one blank
        {"trailing ", "trailing  "},      // the last read writes its blank too
        {"", " "},
        {"tab\there\r\nline\nbreaks\n", "tab\there\r\nline\nbreaks\n "},
        {"^USER.HANDLE^\n^USER.HANDLE^", "bob\nbob "},  // a line break inside a word
        // Longer words are cut into pieces of 254, a blank after each.
        {piece + "bcd", piece + " bcd "},
        {piece + piece + "c", piece + " " + piece + " c "},
        {piece, piece + " "},
        {piece + " x", piece + " x "},
        {"5^3 ^FOO^", "53 FOO "},  // an unknown name loses its caret only
        // A word is a text: it ends at a zero byte, with or without a token.
        {std::string("ab\0cd ef", 8), "ab ef "},
        {std::string("^USER.HANDLE^\0cd ef", 19), "bob ef "},
    };
    for (const Case& c : cases) EXPECT_EQ(Process(c.text), c.output) << c.text;
}

TEST_F(TextDriver, WordsAcrossTheReadersBlocksComeOutWhole) {
    // Far more than the driver reads at once, with words of every length up to
    // several pieces, so that words and blanks lie across the reads.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) {
        const int length = i % 7 == 0 ? 600 : (i * 37) % 260;
        for (int k = 0; k < length; ++k) text += static_cast<char>('a' + (i + k) % 26);
        text += ' ';
    }
    // What the rules give: each blank ends a word, each word comes out in
    // pieces of at most 254 characters with a blank after each piece.
    std::string expected;
    size_t start = 0;
    while (true) {
        const size_t blank = text.find(' ', start);
        const std::string word = text.substr(start, blank - start);
        if (word.empty()) expected += ' ';
        for (size_t at = 0; at < word.size(); at += 254) expected += word.substr(at, 254) + ' ';
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    EXPECT_TRUE(Process(text) == expected);
}

TEST_F(TextDriver, CaseMacrosHoldForTheRestOfTheTemplate) {
    struct Case {
        std::string text;
        std::string output;
    };
    const Case cases[] = {
        // The word that holds the macro is mapped too.
        {"one ^KIV.UCASE^two three", "one TWO THREE "},
        {"^KIV.UCASE^ caf\xe9 ^USER.HANDLE^ ^KIV.NCASE^Mixed Case", " CAF\xc9 BOB Mixed Case "},
        {"A ^KIV.LCASE^B \xc4\xd6 ^KIV.UCASE^c", "A b \xe4\xf6 C "},
        // ANSI mapping: letters the Nordic mapping leaves alone change here.
        {"^KIV.UCASE^\xfc\xe7\xf1", "\xdc\xc7\xd1 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Process(c.text), c.output) << c.text;
}

TEST_F(TextDriver, FullPathMacroHandsOverTheFullPath) {
    WriteBoardFile("news.txt", "^KIV.FULLPATH^Hi");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("text: SHOW | " + BoardPath("ktp00001.txt") + "\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(BoardFile("ktp00001.txt"), "Hi ");
}

TEST_F(TextDriver, TemplatesAndOutputsLiveInTheScreenDirectory) {
    WriteCaller("UserHandle=bob\nScreenDirectory=texts\n");
    WriteBoardFile("texts/news.txt", "^USER.HANDLE^");
    WriteBoardFile("news.txt", "wrong one");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_EQ(BoardFile("texts/ktp00001.txt"), "bob ");
    EXPECT_FALSE(BoardHas("ktp00001.txt"));
}

TEST_F(TextDriver, MissingTemplateIsReportedAndNothingIsHandedOver) {
    const ProgramResult run = TextHost("SHOW missing.txt");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out,
              "status: Kiv Pro TP 1.0 Working...\n"
              "status: KivProTP: Error dialog\n"
              "log: \\x7fC!KivProTP: Can't open " +
                  BoardPath("missing.txt") +
                  "\\x7fC \n"
                  "message: Template file error | The requested KivProTP Template does not "
                  "exist. | 48\n"
                  "result: 0\n");
    EXPECT_FALSE(BoardHas("ktp00001.txt"));
}

TEST_F(TextDriver, TemplatesThatCannotBeOpenedFailTheSameWay) {
    // No template name, a name reaching outside the screen directory, and a
    // template named like its own output, which would be truncated before it
    // is read.
    WriteBoardFile("ktp00001.txt", "keep me");
    for (const char* parameter : {"SHOW", "SHOW ../news.txt", "SHOW ktp00001.txt"}) {
        const ProgramResult run = TextHost(parameter);
        EXPECT_EQ(run.exitStatus, 1) << parameter;
        EXPECT_NE(run.out.find("status: KivProTP: Error dialog\n"), std::string::npos);
        EXPECT_NE(run.out.find("log: \\x7fC!KivProTP: Can't open "), std::string::npos);
        EXPECT_EQ(run.out.find("text: "), std::string::npos) << parameter;
    }
    EXPECT_EQ(BoardFile("ktp00001.txt"), "keep me");
}

}  // namespace
