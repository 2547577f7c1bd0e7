/*
 * Checks the settings layer through the text of kiv.ini: most tests put a small file under windir,
 * call the readers or Write, and compare the returned values or the file's exact bytes. Readers of
 * one key may differ in default and length limit, so cases name the reader's own setting, while
 * Write takes the bare key. The remaining tests cover two helpers that work on plain strings, the
 * path joiner and the millisecond parser.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

class Settings : public kivtest::TempWindirTest {
  protected:
    // The loops below call this once per case and count on the new text replacing the old, so that
    // no line of an earlier case is read.
    void WriteIni(const std::string& text) { WriteText(windir / "kiv.ini", text); }
};

TEST_F(Settings, WithoutKivIniEachReaderGetsItsDefault) {
    struct Case {
        // Held by reference, so the table must name settings that outlive it, not temporaries.
        const settings::TextSetting& setting;
        const char* expected;
    };
    // A default belongs to the reader, not to the key: Camelot falls back to "C:VURUD" in the
    // collector but to "c:\vurud" in the properties.
    const Case cases[] = {
        {settings::collector::kCamelot, "C:VURUD"},
        {settings::collector::kGrailPass, ""},
        {settings::collector::kTextViewerForFileList, "notepad.exe"},
        {settings::collector::kTextViewerForMessages, "notepad.exe"},
        {settings::properties::kPollRate, "2"},
        {settings::properties::kCamelot, "c:\\vurud"},
        {settings::properties::kGrailPass, ""},
        {settings::properties::kNetDde, ""},
        {settings::properties::kUsageDays, "31"},
        {settings::properties::kTimeOut, "3000"},
        {settings::ddeClient::kNetDde, ""},
        {settings::ddeClient::kTimeout, "3000"},
        {settings::plugins::kDateOfStats, "##-##-##"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings::Read(c.setting), c.expected) << c.setting.key.name;
    }
    // A missing Filestats counts as on, whereas a present but empty one counts as off.
    EXPECT_TRUE(settings::FilestatsOn());
    EXPECT_EQ(settings::ReadDdeTimeout(), 3000u);
    EXPECT_EQ(
        settings::CamelotPath(settings::Read(settings::collector::kCamelot), settings::kDodozeExe),
        "C:VURUD\\DODOZE.EXE");
    EXPECT_EQ(settings::CamelotPath(settings::Read(settings::properties::kCamelot),
                                    settings::kExcludedUsersFile),
              "c:\\vurud\\excluded.kvb");
    // Comes last so that it covers the reads above: falling back to a default must not create the
    // file.
    EXPECT_FALSE(std::filesystem::exists(windir / "kiv.ini"));
}

TEST_F(Settings, TimeoutAndTimeOutAreOneKey) {
    for (const char* line : {"Timeout=5000", "TimeOut=5000", "TIMEOUT=5000"}) {
        WriteIni(std::string("[KIV]\n") + line + "\n");
        EXPECT_EQ(settings::ReadDdeTimeout(), 5000u) << line;
        EXPECT_EQ(settings::Read(settings::properties::kTimeOut), "5000") << line;
    }
    // The General page's write replaces the DDE clients' spelling, not adds to it.
    WriteIni("[KIV]\nTimeout=5000\n");
    ASSERT_TRUE(settings::Write(settings::kTimeOut, "7000"));
    EXPECT_EQ(ReadText(windir / "kiv.ini"), "[KIV]\nTimeout=7000\n");
    EXPECT_EQ(settings::ReadDdeTimeout(), 7000u);
}

TEST_F(Settings, EmptyTimeOutIsZeroNotTheDefault) {
    // A key that is present but empty counts as set, so the 3000 default does not apply and the
    // empty text parses as 0.
    WriteIni("[KIV]\nTimeOut=\n");
    EXPECT_EQ(settings::ReadDdeTimeout(), 0u);
    EXPECT_EQ(settings::Read(settings::properties::kTimeOut), "");
}

TEST_F(Settings, LongCamelotIsCutForTheCollectorOnly) {
    // 3 + 67 gives 70 characters, five over the collector's limit of 65; the properties reader
    // returns all 70.
    const std::string camelot = "C:\\" + std::string(67, 'B');
    ASSERT_EQ(camelot.size(), 70u);
    WriteIni("[PATHS]\nCamelot=" + camelot + "\n");
    EXPECT_EQ(settings::Read(settings::collector::kCamelot), camelot.substr(0, 65));
    EXPECT_EQ(settings::Read(settings::properties::kCamelot), camelot);
    // A caller's smaller buffer cuts further; a larger one not beyond the limit.
    char small[11];
    // The result is the number of characters stored without the NUL, so 11 bytes hold 10.
    EXPECT_EQ(settings::Read(settings::properties::kCamelot, small, sizeof small), 10u);
    char large[300];
    EXPECT_EQ(settings::Read(settings::collector::kCamelot, large, sizeof large), 65u);
}

TEST_F(Settings, FilestatsIsOnForAnyNonZeroValue) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{"1", true}, Case{"2", true}, Case{"0", false}, Case{"abc", false},
                          Case{"", false}}) {
        WriteIni(std::string("[KIV]\nFilestats=") + c.value + "\n");
        EXPECT_EQ(settings::FilestatsOn(), c.on) << c.value;
    }
}

TEST_F(Settings, CamelotPathAddsOneBackslashOnlyWhenNeeded) {
    struct Case {
        const char* camelot;
        const char* expected;
    };
    // Only a trailing backslash counts as a separator, so a path ending in "/" still gets one. An
    // empty directory gives the bare file name, not a path from the root.
    const Case cases[] = {{"C:\\BBS", "C:\\BBS\\DIREZI.EXE"},
                          {"C:\\BBS\\", "C:\\BBS\\DIREZI.EXE"},
                          {"", "DIREZI.EXE"},
                          {"C:", "C:\\DIREZI.EXE"},
                          {"/srv/bbs/", "/srv/bbs/\\DIREZI.EXE"}};
    for (const Case& c : cases) {
        EXPECT_EQ(settings::CamelotPath(c.camelot, settings::kDireziExe), c.expected) << c.camelot;
    }
}

TEST_F(Settings, MillisecondsAreTheLeadingDigits) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // Leading blanks are skipped and parsing stops at the first non-digit, so " 250ms" gives 250
    // and "-5" gives 0. Values beyond 32 bits stop at the maximum; wrapping would turn 99999999999
    // into 1215752191.
    const Case cases[] = {{"3000", 3000},
                          {" 250ms", 250},
                          {"abc", 0},
                          {"", 0},
                          {"-5", 0},
                          {"4294967295", 4294967295u},
                          {"99999999999", 4294967295u}};
    for (const Case& c : cases) EXPECT_EQ(settings::Milliseconds(c.text), c.expected) << c.text;
}

TEST_F(Settings, AWriteIsSeenByTheNextReadAndEmptyStaysEmpty) {
    WriteIni("; written by hand\n[KIV]\nDateOfStats=12-05-26\n");
    EXPECT_EQ(settings::Read(settings::plugins::kDateOfStats), "12-05-26");
    ASSERT_TRUE(settings::Write(settings::kGrailPass, ""));
    ASSERT_TRUE(settings::Write(settings::kCamelot, "C:\\BBS\\"));
    EXPECT_EQ(settings::Read(settings::collector::kGrailPass), "");
    EXPECT_EQ(settings::Read(settings::collector::kCamelot), "C:\\BBS\\");
    // The comment line and DateOfStats survive, GrailPass joins the existing section, and the new
    // section follows after a blank line.
    EXPECT_EQ(ReadText(windir / "kiv.ini"),
              "; written by hand\n[KIV]\nDateOfStats=12-05-26\nGrailPass=\n\n[PATHS]\n"
              "Camelot=C:\\BBS\\\n");
}

TEST_F(Settings, GeneralPageWritesItsSevenKeysInOrder) {
    // Paired by position with kGeneralPageWriteOrder, so a key added or moved there needs the same
    // change here; the loop does not check the array's end.
    const char* values[] = {"2", "C:\\BBS", "pw", "", "31", "1", "3000"};
    size_t i = 0;
    for (const settings::Key& key : settings::properties::kGeneralPageWriteOrder) {
        ASSERT_TRUE(settings::Write(key, values[i++]));
    }
    // Camelot is written second but lands in its own section, so only the order within [KIV] shows
    // the order of the writes.
    EXPECT_EQ(ReadText(windir / "kiv.ini"),
              "[KIV]\nPollRate=2\nGrailPass=pw\nNetDDE=\nUsageDays=31\nFilestats=1\nTimeOut=3000\n"
              "\n[PATHS]\nCamelot=C:\\BBS\n");
}

TEST_F(Settings, FailedWriteLeavesThePreviousKivIniWhole) {
    const std::string before = "[KIV]\nGrailPass=old\n[PATHS]\nCamelot=C:\\BBS\n";
    WriteIni(before);
    // Makes the step that puts the new file in place fail, so Write must report false and leave
    // the old bytes untouched.
    win::testing::FailNextRenames(1);
    EXPECT_FALSE(settings::Write(settings::kGrailPass, "new"));
    EXPECT_EQ(ReadText(windir / "kiv.ini"), before);
    EXPECT_EQ(settings::Read(settings::properties::kGrailPass), "old");
}

}  // namespace
