// kivstats' files read back by the plug-ins' own readers (common/stats.h),
// on both engines: every figure is the one the board's rows imply.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/stats.h"
#include "platform/profile.h"
#include "statistics/kivstats.h"
#include "tests/statistics/board_fixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A list section as the list macros see it: the fields of each entry line,
// at most as many lines as the header's count. Today's callers start with
// the login time and show "ONLINE" for a logout that is no time.
Rows ReadList(const char* tag, const EntryLayout& layout) {
    StatsFile file(kStatsFileName);
    const std::optional<int16_t> count = file.FindCountedSection(tag);
    if (!count) return {{"<no section>"}};
    Rows rows;
    Entry entry;
    for (int i = 0; i < *count && file.ReadEntry(layout, entry); ++i) {
        std::vector<std::string> row;
        if (&layout == &kTodaysCallersLayout) row.push_back(entry.leading);
        for (int f = 1; f <= layout.fieldCount; ++f) row.push_back(entry.Field(f));
        if (&layout == &kTodaysCallersLayout && !LogoutIsTime(row.back().c_str()))
            row.back() = "ONLINE";
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> ReadValues(const char* tag, int count) {
    std::vector<int16_t> values(static_cast<size_t>(count));
    if (!ReadSectionValues(tag, values.data(), count)) return {-1};
    return std::vector<int>(values.begin(), values.end());
}

// The user list as USERLIST.NAME, .HANDLE and .CITY show it.
Rows ReadUserList() {
    StatsFile file(kUserListFileName);
    const std::optional<int32_t> total = file.ReadNumberLine(kUserListLineSize);
    Rows rows;
    Entry entry;
    char name[kStatsLineSize];
    for (int i = 0; total && i < *total && file.ReadEntry(kUserListLayout, entry); ++i) {
        rows.push_back({entry.Field(1), UserDisplayName(entry, name, sizeof name), entry.Field(4),
                        entry.Field(5)});
    }
    return rows;
}

class RoundTrip : public kivtest::StatisticsBoard {
  protected:
    // The board of the table below, on 15 January 1997 at 16:50.
    void SetUp() override {
        StatisticsBoard::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string longText(300, 'L');
        AddCaller(
            {1, "Erik", "Lindqvist", "sysop", "Stockholm", "Sweden", 500, 2000, 20, 9000, 90});
        AddCaller({2, "Ann", "Berg", "annie", "Oslo", "Norway", 300, 5000, 50});
        AddCaller({3, "Lars", "Hansen", "larsh", "Bergen", "Norway", 300, 5000, 40, 100, 1});
        AddCaller({4, "Tab\tby", "Name", "tab\tby", "Ber\tgen", "Nor\tway", 50});
        AddCaller(
            {5, "Excluded", "Caller", "ghost", "Nowhere", "Hidden", 9999, 99999, 999, 99999, 999});
        AddCaller({6, "Kari", "Nordmann, Jr.", "kari,n", "Troms, Norway", "Troms", 10});
        AddCaller({7, longText, "", longText, longText, longText, 1});
        AddCaller({8, "Zero", "Calls", "zero", "Lund", "Sweden", 0});
        AddCaller({9, "\x80uro", "M\xF8ller", "moller", "Troms\xF8", "Norway", 5});

        // Today, added out of order; 17:00 comes after the statistics' time.
        AddCall(2, "1997-01-15 16:30:00");
        AddCall(1, "1997-01-15 08:05:00", "1997-01-15 08:30:00");
        AddCall(5, "1997-01-15 09:00:00", "1997-01-15 09:10:00");
        AddCall(4, "1997-01-15 09:40:00", "1997-01-15 10:02:00");
        AddCall(7, "1997-01-15 16:45:00", "1997-01-15 17:10:00");
        AddCall(3, "1997-01-15 17:00:00", "1997-01-15 17:05:00");
        // The window of 31 days starts on 16 December at midnight.
        AddCall(2, "1996-12-16 00:00:00", "1996-12-16 00:20:00");
        AddCall(3, "1996-12-20 20:15:00", "1996-12-20 20:40:00");
        AddCall(5, "1996-12-20 20:30:00", "1996-12-20 20:45:00");
        AddCall(1, "1996-12-31 23:59:00", "1997-01-01 00:30:00");
        AddCall(2, "1996-12-15 23:59:59", "1996-12-16 00:10:00");

        // Across the year: last December, this January; November and a
        // date after the statistics' time count nowhere.
        AddNewUser(1, "1996-11-30 12:00:00");
        AddNewUser(2, "1996-12-01 00:00:00");
        AddNewUser(3, "1996-12-31 23:00:00");
        AddNewUser(4, "1997-01-02 10:00:00");
        AddNewUser(5, "1997-01-03 10:00:00");
        AddNewUser(6, "1997-01-15 16:00:00");
        AddNewUser(7, "1997-01-20 10:00:00");

        AddFile(9, "OLD.ZIP", "An old file", 2);
        AddFile(10, "KIVPRO10.ZIP", "Kiv Pro screens", 1);
        AddFile(11, "TROLLS.TXT", "???", 3);
        AddFile(12, "SECRET.ZIP", "Excluded file", 1);
        AddFile(13, "GHOST.ZIP", "Up by an excluded caller", 5);
        AddFile(14, "TAB\tFILE.TXT", "Title, with comma", 2);
        for (int i = 0; i < 6; ++i) AddTransfer(1 + i % 3, "SECRET.ZIP", "down");
        for (int i = 0; i < 4; ++i) AddTransfer(2 + i % 2, "KIVPRO10.ZIP", "down");
        for (int i = 0; i < 3; ++i) AddTransfer(5, "KIVPRO10.ZIP", "down");
        AddTransfer(1, "TROLLS.TXT", "down");
        AddTransfer(2, "TROLLS.TXT", "down");
        AddTransfer(3, "OLD.ZIP", "down");
        AddTransfer(4, "OLD.ZIP", "down");
        AddTransfer(1, "GHOST.ZIP", "down");
        AddTransfer(1, "TAB\tFILE.TXT", "down");
        AddTransfer(1, "KIVPRO10.ZIP", "up");
        AddTransfer(3, "TROLLS.TXT", "up");
        AddTransfer(5, "GHOST.ZIP", "up");
        AddTransfer(2, "NOT ON THE BOARD.ZIP", "down");

        WriteExclusions("excluded.kvb", {5});
        WriteExclusions("fxcluded.kvb", {12, 12, 4242});
    }
};

TEST_P(RoundTrip, ReadersGetWhatTheBoardHolds) {
    const kivtest::ProgramResult run = Kivstats({"--now", "1997-01-15 16:50"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string cut60(60, 'L'), cut40(40, 'L');
    struct ListCase {
        const char* tag;
        const EntryLayout* layout;
        Rows rows;
    };
    const ListCase lists[] = {
        // Oldest first; the call of the excluded caller and the one after
        // the statistics' time are missing; a logout after that time is
        // still on line.
        {kTagTodaysCallers,
         &kTodaysCallersLayout,
         {{"08:05", "Erik Lindqvist", "sysop", "Stockholm", "08:30"},
          {"09:40", "Tab by Name", "tab by", "Ber gen", "10:02"},
          {"16:30", "Ann Berg", "annie", "Oslo", "ONLINE"},
          {"16:45", cut60, cut40, cut40, "ONLINE"}}},
        // Ties go to the lower id: Ann (2) before Lars (3) at 300 calls and
        // at 5000 bytes down; callers without calls are in no list.
        {kTagTopCallers,
         &kTopCallersLayout,
         {{"Erik Lindqvist", "sysop", "Stockholm", "500", "Sweden"},
          {"Ann Berg", "annie", "Oslo", "300", "Norway"},
          {"Lars Hansen", "larsh", "Bergen", "300", "Norway"},
          {"Tab by Name", "tab by", "Ber gen", "50", "Nor way"},
          {"Kari Nordmann, Jr.", "kari,n", "Troms, Norway", "10", "Troms"},
          {"\x80uro M\xF8ller", "moller", "Troms\xF8", "5", "Norway"},
          {cut60, cut40, cut40, "1", cut40}}},
        {kTagTopDl,
         &kTopTransferLayout,
         {{"Ann Berg", "annie", "Oslo", "5000", "Norway", "50"},
          {"Lars Hansen", "larsh", "Bergen", "5000", "Norway", "40"},
          {"Erik Lindqvist", "sysop", "Stockholm", "2000", "Sweden", "20"}}},
        {kTagTopUl,
         &kTopTransferLayout,
         {{"Erik Lindqvist", "sysop", "Stockholm", "9000", "Sweden", "90"},
          {"Lars Hansen", "larsh", "Bergen", "100", "Norway", "1"}}},
        // Downloads of the log; the excluded file is missing, the excluded
        // caller's downloads do not count and his handle is not shown; OLD
        // (9) before TROLLS (11) at two downloads each.
        {kTagTopFiles,
         &kTopFilesLayout,
         {{"KIVPRO10.ZIP", "Kiv Pro screens", "sysop", "4"},
          {"OLD.ZIP", "An old file", "annie", "2"},
          {"TROLLS.TXT", "", "larsh", "2"},
          {"GHOST.ZIP", "Up by an excluded caller", "", "1"},
          {"TAB FILE.TXT", "Title, with comma", "annie", "1"}}},
        // Only files a caller uploaded; the upload of the excluded caller
        // makes none.
        {kTagTopUploadFiles,
         &kTopFilesLayout,
         {{"KIVPRO10.ZIP", "Kiv Pro screens", "sysop", "4"}, {"TROLLS.TXT", "", "larsh", "2"}}},
    };
    for (const ListCase& list : lists)
        EXPECT_EQ(ReadList(list.tag, *list.layout), list.rows) << list.tag;

    std::vector<int> today(24, 0), window(24, 0);
    today[8] = today[9] = 1;
    today[16] = 2;
    window = today;
    window[0] = window[20] = window[23] = 1;
    EXPECT_EQ(ReadValues(kTagCallsToday, 24), today);
    EXPECT_EQ(ReadValues(kTagCallsTotal, 24), window);
    std::vector<int> growth(13, 0);
    growth[0] = 2;  // last December
    growth[1] = 2;  // January
    EXPECT_EQ(ReadValues(kTagBbsGrow, 13), growth);

    EXPECT_EQ(ReadTotalCalls(), 500 + 300 + 300 + 50 + 10 + 1 + 5);
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 5);
    EXPECT_EQ(ReadHeaderValue(kTagTotalDls), 20 + 50 + 40);
    EXPECT_EQ(ReadHeaderValue(kTagTodaysCallers), 4);

    // The user list in id order (id, displayed name, handle, city); commas
    // inside a field became blanks.
    EXPECT_EQ(ReadTotalUsers(), 8);
    EXPECT_EQ(ReadUserList(), (Rows{{"1", "Erik Lindqvist", "sysop", "Stockholm"},
                                    {"2", "Ann Berg", "annie", "Oslo"},
                                    {"3", "Lars Hansen", "larsh", "Bergen"},
                                    {"4", "Tab by Name", "tab by", "Ber gen"},
                                    {"6", "Kari Nordmann  Jr.", "kari n", "Troms  Norway"},
                                    {"7", cut40 + " ", cut40, cut40},
                                    {"8", "Zero Calls", "zero", "Lund"},
                                    {"9", "\x80uro M\xF8ller", "moller", "Troms\xF8"}}));

    // No line passes the readers' limits, and no temporary file stays.
    for (const char* name : {kStatsFileName, kUserListFileName}) {
        const std::string text = kivtest::ReadText(work / name);
        size_t start = 0;
        const size_t limit = name == kStatsFileName ? kStatsLineSize - 1 : kUserListLineSize - 1;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, limit) << name << " line " << text.substr(start, 40);
        EXPECT_EQ(start, text.size()) << name << " ends inside a line";
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(work)) {
        ++files;
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
    EXPECT_EQ(files, 4);

    char date[64];
    win::GetPrivateProfileString("KIV", "DateOfStats", "", date, sizeof date, "kiv.ini");
    EXPECT_STREQ(date, "01-15-97");
}

// --top sets the length of every top list; Filestats=0 leaves the two file
// lists empty but present.
TEST_P(RoundTrip, TopLengthAndFileStatsSetting) {
    WriteKivIni("Filestats=0\n");
    const kivtest::ProgramResult run = Kivstats({"--now", "1997-01-15 16:50", "--top", "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadList(kTagTopCallers, kTopCallersLayout).size(), 2u);
    EXPECT_EQ(ReadList(kTagTopDl, kTopTransferLayout).size(), 2u);
    EXPECT_EQ(ReadList(kTagTopUl, kTopTransferLayout).size(), 2u);
    EXPECT_EQ(ReadList(kTagTopFiles, kTopFilesLayout), Rows{});
    EXPECT_EQ(ReadList(kTagTopUploadFiles, kTopFilesLayout), Rows{});
    EXPECT_EQ(ReadHeaderValue(kTagTodaysCallers), 4);
}

KIV_BOARD_ENGINES(RoundTrip);

// DateOfStats in the order and with the separator of the international
// settings, every number with two digits, as the sample board has it.
class DateOfStats : public kivtest::TempWindirTest {};

TEST_F(DateOfStats, FollowsTheInternationalSettings) {
    struct Case {
        const char* winIni;
        const char* date;
    };
    const Case cases[] = {
        {"", "05-07-96"},
        {"[intl]\niDate=0\nsDate=/\n", "05/07/96"},
        {"[intl]\niDate=1\nsDate=.\n", "07.05.96"},
        {"[intl]\niDate=2\nsDate=-\n", "96-05-07"},
        {"[intl]\niDate=5\n", "05-07-96"},
    };
    for (const Case& c : cases) {
        kivtest::WriteText(windir / "win.ini", c.winIni);
        EXPECT_EQ(kivstats::DateOfStatsText({1996, 5, 7, 16, 50}), c.date) << c.winIni;
    }
    kivtest::WriteText(windir / "win.ini", "");
    EXPECT_EQ(kivstats::DateOfStatsText({2003, 1, 2}), "01-02-03");
}

}  // namespace
