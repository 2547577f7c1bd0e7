// The text driver against the rules it implements, read as plainly as they
// are told: the template is split into words at blanks (a word is at most 254
// characters, and a blank right behind a full piece ends it too), each word's
// text (up to a zero byte) is expanded, mapped to the case mode and written
// with one blank after it; the read that finds the end writes its blank too.
// The driver takes short cuts (plain runs written as they stand, words used
// where they lie in its buffer); here its output must be the plain reading's,
// byte for byte, on the fuzz seeds, the fixtures and generated templates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/datetime.h"
#include "host/alchemw/alchemw_host.h"
#include "macros/name_tables.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "testing/temp_dir.h"
#include "textproc/driver.h"
#include "textproc/kivprotp.h"
#include "textproc/text_engine.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

constexpr uint32_t kHandle = 11;

// An instance as a run starts it.
void StartRun(KivProTP& instance) {
    instance.now = win::Now();
    instance.dateTime = ReadDateTimeSettings();
    FillNameTables(instance.names, instance.dateTime);
}

// The rules, word by word.
std::string ByTheRules(KivProTP& instance, std::string_view text) {
    std::string output;
    size_t at = 0;
    while (true) {
        std::string word;
        bool last = false;
        while (true) {
            if (at == text.size()) {
                last = true;
                break;
            }
            if (text[at] == ' ') {
                ++at;
                break;
            }
            word += text[at++];
            if (word.size() == static_cast<size_t>(kMaxWordLength)) {
                // The blank behind a full piece ends it; the end of the text
                // right behind it is the last read.
                if (at < text.size() && text[at] == ' ')
                    ++at;
                else
                    last = at == text.size();
                break;
            }
        }
        std::vector<char> buffer(word.begin(), word.end());
        buffer.push_back('\0');
        std::string expanded;
        ExpandWord(instance, buffer.data(), expanded);
        if (instance.caseMode == 0)
            win::AnsiUpperBuff(expanded.data(), static_cast<uint32_t>(expanded.size()));
        if (instance.caseMode == 1)
            win::AnsiLowerBuff(expanded.data(), static_cast<uint32_t>(expanded.size()));
        output += expanded;
        output += ' ';
        if (last) return output;
    }
}

class TextDriverRules : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        std::snprintf(caller.userHandle, sizeof caller.userHandle, "Bob");
        std::snprintf(caller.userCity, sizeof caller.userCity, "Trondheim");
        std::snprintf(caller.userTelHome, sizeof caller.userTelHome, "555-0100");
        std::snprintf(caller.userTelWork, sizeof caller.userTelWork, "555-0199");
        AlHostSetCaller(&caller);
        AlHostSetScreenDirectory(work.c_str());
        std::filesystem::current_path(work);
        WriteText(work / "kivproio.kvb",
                  "<top callers> 3\n00001. Ann Ek\tann\n00002. Bo Li\tbo\n00003. Cy\tcy\n"
                  "<total calls> 42\n");
    }
    void TearDown() override {
        AlHostSetScreenDirectory(nullptr);
        AlHostReleaseHandle(kHandle);
        TempWindirTest::TearDown();
    }

    // The driver's output for `text`, starting with the case mode given.
    std::string ByTheDriver(std::string_view text, int16_t caseMode) {
        WriteText(work / "in.txt", std::string(text));
        KivProTP instance(kHandle);
        instance.caseMode = caseMode;
        StartRun(instance);
        const win::HFILE input = win::_lopen((work / "in.txt").c_str(), 0);
        EXPECT_NE(input, win::HFILE_ERROR);
        ComposedFile output;
        EXPECT_EQ(ProcessWords(instance, input, output), WordsResult::kWritten);
        win::_lclose(input);
        return std::string(output.Bytes());
    }

    std::string ByTheRulesFrom(std::string_view text, int16_t caseMode) {
        KivProTP instance(kHandle);
        instance.caseMode = caseMode;
        StartRun(instance);
        return ByTheRules(instance, text);
    }

    void ExpectSame(std::string_view text, const std::string& what) {
        for (const int16_t caseMode : {int16_t{2}, int16_t{0}, int16_t{1}}) {
            const std::string driver = ByTheDriver(text, caseMode);
            const std::string rules = ByTheRulesFrom(text, caseMode);
            ASSERT_EQ(driver.size(), rules.size()) << what << ", case mode " << caseMode;
            // The first difference, rather than two texts of a megabyte.
            const auto differ = std::mismatch(driver.begin(), driver.end(), rules.begin());
            ASSERT_TRUE(differ.first == driver.end())
                << what << ", case mode " << caseMode << ": first difference at byte "
                << (differ.first - driver.begin());
        }
    }
};

// The templates of the text fuzzer's seeds (the first part of each), the
// template sources of the fuzz seeds and the text fixtures.
TEST_F(TextDriverRules, SeedsAndFixturesComeOutAsTheRulesSay) {
    const std::filesystem::path source =
        std::filesystem::path(KIV_TEST_DATA).parent_path().parent_path();
    int templates = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(source / "fuzz/corpus/text_fuzzer")) {
        const std::string input = ReadText(entry.path());
        ExpectSame(input.substr(0, input.find("\n%%\n")), entry.path().filename().string());
        ++templates;
    }
    for (const char* folder : {"fuzz/seeds", "tests/files"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
            ExpectSame(ReadText(entry.path()), entry.path().filename().string());
            ++templates;
        }
    }
    EXPECT_GT(templates, 0);
}

// Words of every length about the 254-character cut, zero bytes, carets that
// open no name, tokens split by blanks, case macros in the middle of a word,
// and texts long enough to cross the driver's buffers many times.
TEST_F(TextDriverRules, GeneratedTemplatesComeOutAsTheRulesSay) {
    const std::vector<std::string> pieces = {
        " ",
        " ",
        "  ",
        "word",
        "a",
        "\r\n",
        "\t",
        std::string(1, '\0'),
        "^",
        "^^",
        "^USER.HANDLE^",
        "^USER.CITY^",
        "^BBS.NAME^",
        "^TODAY^",
        "^NOW^",
        "^TODAY.MONTH.U^",
        "^TODAY.WEEKDAY.L^",
        "^KIV.UCASE^",
        "^KIV.LCASE^",
        "^KIV.NCASE^",
        "^TOPCALLERS.NAME(2)^",
        "^TOPDL.STATE^3",
        "^UNKNOWN^",
        "^USER.HANDLE",
        "USER.HANDLE^",
        "^TEXT.WEEKDAY=a,b,c^",
        "^BBS.TOTALCALLS^",
        "^GRAPH.GROWTH.BAR^",
        // Value names alike at one end or the other, short and long ones,
        // and names that nearly are one.
        "^USER.TEL.HOME^",
        "^USER.TEL.WORK^",
        "(^USER.ID^),",
        "^USER.I^",
        "^USER.IDX^",
        "^TODAY.YY^",
        "^TODAY.YYYY^",
        "^USER.ULBYTEPERCENT^%",
        "^USER.ULBYTEPERCENTS^",
        "^USER.COMMENT^",
        "^LCOL=3^",
        "Ørjan",
        "ÆØÅ",
        std::string(253, 'x'),
        std::string(254, 'y'),
        std::string(255, 'z'),
        std::string(508, 'w'),
        std::string(509, 'v'),
        std::string(600, 'u') + "^USER.HANDLE^",
    };
    std::mt19937 random(20261225);
    for (int round = 0; round < 40; ++round) {
        // Short texts for the word rules, long ones for the buffers.
        const size_t length = round % 4 == 3 ? 150000 + random() % 100000 : random() % 3000;
        std::string text;
        while (text.size() < length) text += pieces[random() % pieces.size()];
        ExpectSame(text, "round " + std::to_string(round));
    }
    for (const std::string& edge :
         {std::string(), std::string(" "), std::string(254, 'q'), std::string(254, 'q') + " ",
          std::string(65536, ' '), std::string(65535, 'p') + "^USER.HANDLE^ end",
          // A token's word across the end of the driver's buffer, a caret at
          // the place where a long word is cut or just before it, and plain
          // words of one word's length and more before a token.
          std::string(65530, ' ') + "ab^USER.HANDLE^cd end",
          std::string(253, 'r') + "^USER.CITY^ x", std::string(252, 'r') + "^USER.CITY^ x",
          std::string(300, 'r') + "^USER.CITY^ x", std::string(254, 's') + " ^NOW^",
          std::string(254, 's') + " " + std::string(200, 't') + " ^USER.CITY^ x",
          "a " + std::string(252, 'u') + " ^USER.CITY^ x",
          // Names alike but for their last characters, one after the other,
          // and a long name and a text alike at both ends.
          std::string("^USER.TEL.HOME^ ^USER.TEL.WORK^ ^USER.TEL.HOME^"),
          std::string("^USER.ULBYTEPERCENT^ ^USER.ULBZZEPERCENT^ ^USER.ULBYTEPERCENT^")}) {
        ExpectSame(edge, "edge of " + std::to_string(edge.size()) + " bytes");
    }
}

}  // namespace
