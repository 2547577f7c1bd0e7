#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "common/stats.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(KIV_TEST_DATA) / "common";

// The sample board's files, copied under their lower-case names on disk.
class SampleBoard : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::filesystem::copy_file(kFixtures / "kivproio.kvb", board / "kivproio.kvb");
        std::filesystem::copy_file(kFixtures / "kivproul.kvb", board / "kivproul.kvb");
    }
};

using StatsHeader = BoardTest;
using StatsFileRobustness = BoardTest;
using UserListFile = BoardTest;

struct HeaderCase {
    const char* file;
    const char* tag;
    std::optional<int16_t> expected;
};

TEST_F(StatsHeader, FindsTheTagInColumnOneAndParsesAfterOneSeparator) {
    const HeaderCase cases[] = {
        {" <top dl> 5\n", kTagTopDl, std::nullopt},  // leading blanks: no header
        {"see <total files> 3\n", kTagTotalFiles, std::nullopt},
        {"see <total files> 3\n<total files> 7\n", kTagTotalFiles, 7},
        {"<todays callers>12\n", kTagTodaysCallers, 2},  // the 1 is the separator
        {"<todays callers> 12\n", kTagTodaysCallers, 12},
        {"<todays callers>\n", kTagTodaysCallers, 0},  // no number at all
        {"<todays callers> \n", kTagTodaysCallers, 0},
        {"<total files> 7\n<total files> 9\n", kTagTotalFiles, 7},  // the first wins
        {"<total dls> 42\r\n", kTagTotalDls, 42},
        {"<total dls> 42", kTagTotalDls, 42},  // no line feed at the end of the file
        {"<total dls>   42 files\n", kTagTotalDls, 42},
        {"<total dls> files\n", kTagTotalDls, 0},
        {"<total dls> -3\n", kTagTotalDls, -3},
        {"<total dls> 40000\n", kTagTotalDls, -25536},       // low 16 bits
        {"<total dls> 99999999999\n", kTagTotalDls, -6145},  // wraps in 32, then 16 bits
        {"<TOTAL DLS> 5\n", kTagTotalDls, std::nullopt},     // tags are matched exactly
        {"<total dls5\n", kTagTotalDls, std::nullopt},
        {"", kTagTotalDls, std::nullopt},
    };
    for (const HeaderCase& c : cases) {
        WriteBoardFile("KIVPROIO.KVB", c.file);
        EXPECT_EQ(ReadHeaderValue(c.tag), c.expected) << "file: " << c.file;
    }
}

TEST_F(StatsHeader, TotalCallsAreParsedRightAfterTheTagIn32Bits) {
    const struct {
        const char* file;
        std::optional<int32_t> expected;
    } cases[] = {
        {"<total calls>12345\n", 12345},
        {"<total calls> 12345\n", 12345},
        {"<total calls> 100000\n", 100000},
        {"<total calls>\n", 0},
        {"x\n<total calls> 5\n<total calls> 6\n", 5},
        {"<total files> 5\n", std::nullopt},
    };
    for (const auto& c : cases) {
        WriteBoardFile("KIVPROIO.KVB", c.file);
        EXPECT_EQ(ReadTotalCalls(), c.expected) << "file: " << c.file;
    }
}

TEST_F(StatsHeader, EveryReadSeesTheFileAsItIsNow) {
    WriteBoardFile("KIVPROIO.KVB", "<total files> 7\n");
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 7);
    WriteBoardFile("KIVPROIO.KVB", "<total files> 8\n");
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 8);
    std::filesystem::remove(board / "KIVPROIO.KVB");
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), std::nullopt);
}

TEST_F(SampleBoard, FindsEverySectionInAnyOrderUnderEitherName) {
    for (const char* name : {kStatsFileName, kStatsFileNameLower}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadTotalCalls(name), 100000);
        EXPECT_EQ(ReadHeaderValue(kTagTotalFiles, name), 1234);
        EXPECT_EQ(ReadHeaderValue(kTagTotalDls, name), 567);
        EXPECT_EQ(ReadHeaderValue(kTagTodaysCallers, name), 3);
        EXPECT_EQ(ReadHeaderValue(kTagTopCallers, name), 2);
        EXPECT_EQ(ReadHeaderValue(kTagTopDl, name), 3);
        EXPECT_EQ(ReadHeaderValue(kTagTopUl, name), 1);
        EXPECT_EQ(ReadHeaderValue(kTagTopFiles, name), 2);
        EXPECT_EQ(ReadHeaderValue(kTagTopUploadFiles, name), 1);
    }
    for (const char* name : {kUserListFileName, kUserListFileNameLower}) {
        EXPECT_EQ(ReadTotalUsers(name), 3) << name;
    }
}

TEST_F(SampleBoard, ReadsTheValueSections) {
    int16_t grow[kGrowthValueCount];
    ASSERT_TRUE(ReadSectionValues(kTagBbsGrow, grow, kGrowthValueCount));
    const int16_t expectedGrow[kGrowthValueCount] = {4, 5, 9, 9, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(grow, grow + kGrowthValueCount, expectedGrow));

    int16_t total[kHourValueCount];
    ASSERT_TRUE(ReadSectionValues(kTagCallsTotal, total, kHourValueCount));
    for (int hour = 0; hour < kHourValueCount; ++hour) EXPECT_EQ(total[hour], 100 + hour);

    int16_t today[kHourValueCount];
    ASSERT_TRUE(ReadSectionValues(kTagCallsToday, today, kHourValueCount));
    EXPECT_EQ(today[0], 0);
    EXPECT_EQ(today[7], 1);
    EXPECT_EQ(today[18], 12);
    EXPECT_EQ(today[23], 3);
}

TEST_F(StatsHeader, ValueSectionsAreSixteenBitAndStopAtTheEndOfTheFile) {
    WriteBoardFile("KIVPROIO.KVB", "<bbs grow>\n  5\n40000\n-2\nx\n7 8\n");
    int16_t grow[kGrowthValueCount];
    std::fill(grow, grow + kGrowthValueCount, int16_t{99});
    ASSERT_TRUE(ReadSectionValues(kTagBbsGrow, grow, kGrowthValueCount));
    const int16_t expected[kGrowthValueCount] = {5, -25536, -2, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(grow, grow + kGrowthValueCount, expected));

    int16_t today[kHourValueCount];
    std::fill(today, today + kHourValueCount, int16_t{99});
    EXPECT_FALSE(ReadSectionValues(kTagCallsToday, today, kHourValueCount));
    EXPECT_EQ(today[0], 0);
    EXPECT_EQ(today[kHourValueCount - 1], 0);
}

struct EntryCase {
    const char* line;
    const EntryLayout* layout;
    const char* leading;
    std::vector<std::string> fields;  // from field 1; the rest must be empty
};

TEST(StatsEntry, SplitsEntryLinesByTheirLayout) {
    const EntryCase cases[] = {
        {"08:15 x        Ann Berg\tannie\tOslo\t08:40\t2\tmore",
         &kTodaysCallersLayout,
         "08:15",
         {"Ann Berg", "annie", "Oslo", "08:40"}},
        {"10:11          Cai Lund\tcai\tAarhus\t-\t1",
         &kTodaysCallersLayout,
         "10:11",
         {"Cai Lund", "cai", "Aarhus", "-"}},
        {"10:11", &kTodaysCallersLayout, "10:11", {}},  // shorter than the login column
        {"", &kTodaysCallersLayout, "", {}},
        {"  1.   Ann Berg\tannie\tOslo\t321\tNorway\tand\tmore",
         &kTopCallersLayout,
         "",
         {"Ann Berg", "annie", "Oslo", "321", "Norway\tand\tmore"}},
        {"  1.   Ann Berg\tannie", &kTopCallersLayout, "", {"Ann Berg", "annie"}},
        {"  2.   Bo Ek\tboek\tUppsala\t524288\tSweden\t7",
         &kTopTransferLayout,
         "",
         {"Bo Ek", "boek", "Uppsala", "524288", "Sweden", "7"}},
        {"KIVPRO.ZIP\tKiv Pro screens\tannie\t88\t",
         &kTopFilesLayout,
         "KIVPRO.ZIP\tKiv",
         {"KIVPRO.ZIP", "Kiv Pro screens", "annie", "88\t"}},
        {"17,Smith,Divu,annie,Oslo,N",
         &kUserListLayout,
         "17,Smith,Divu,annie,Oslo,N",
         {"17", "Smith", "Divu", "annie", "Oslo"}},
        {"17,Smith,Divu,annie,Oslo",
         &kUserListLayout,
         "17,Smith,Divu,annie,Oslo",
         {"17", "Smith", "Divu", "annie", "Oslo"}},  // the city ends with the line
        {"17,,,,", &kUserListLayout, "17,,,,", {"17"}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.line);
        Entry entry;
        ParseEntry(c.line, *c.layout, entry);
        EXPECT_STREQ(entry.leading, c.leading);
        for (int number = 1; number <= kMaxEntryFields; ++number) {
            const std::string expected =
                number <= static_cast<int>(c.fields.size()) ? c.fields[number - 1] : "";
            EXPECT_EQ(entry.Field(number), expected) << "field " << number;
        }
        EXPECT_STREQ(entry.Field(0), "");
        EXPECT_STREQ(entry.Field(kMaxEntryFields + 1), "");
    }
}

TEST(StatsEntry, UserNameLogoutAndTrimming) {
    Entry user;
    ParseEntry("17,Smith,Divu,annie,Oslo,N", kUserListLayout, user);
    char name[kUserListLineSize];
    EXPECT_STREQ(UserDisplayName(user, name, sizeof name), "Divu Smith");
    EXPECT_STREQ(user.Field(4), "annie");
    EXPECT_STREQ(user.Field(5), "Oslo");
    char small[6];
    EXPECT_STREQ(UserDisplayName(user, small, sizeof small), "Divu ");

    const struct {
        const char* logout;
        bool isTime;
    } logouts[] = {{"12:34", true}, {"1:23", false},   {"12:", true},  {"12", false},
                   {"", false},     {"ONLINE", false}, {"--:--", true}};
    for (const auto& c : logouts) EXPECT_EQ(LogoutIsTime(c.logout), c.isTime) << c.logout;

    const struct {
        const char* text;
        const char* trimmed;
    } trims[] = {{"Oslo  \t ", "Oslo"}, {" \t", ""}, {"", ""}, {" a b ", " a b"}};
    for (const auto& c : trims) {
        std::string text = c.text;
        EXPECT_STREQ(TrimTrailingBlanks(text.data()), c.trimmed);
    }
}

TEST_F(SampleBoard, ReadsAListSectionEntryByEntry) {
    StatsFile file(kStatsFileName);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.FindCountedSection(kTagTodaysCallers), 3);
    EXPECT_EQ(file.SkipLines(1), 1);
    Entry entry;
    ASSERT_TRUE(file.ReadEntry(kTodaysCallersLayout, entry));
    EXPECT_STREQ(entry.leading, "09:02");
    EXPECT_STREQ(entry.Field(1), "Bo Ek");
    EXPECT_STREQ(entry.Field(4), "09:30");
    ASSERT_TRUE(file.ReadEntry(kTodaysCallersLayout, entry));
    EXPECT_STREQ(entry.Field(3), "Aarhus");
    EXPECT_FALSE(LogoutIsTime(entry.Field(4)));

    // The search goes on from where the reader stands; a section behind it is found.
    EXPECT_EQ(file.FindCountedSection(kTagTopDl), std::nullopt);
    StatsFile again(kStatsFileName);
    EXPECT_EQ(again.FindCountedSection(kTagTopDl), 3);
    ASSERT_TRUE(again.ReadEntry(kTopTransferLayout, entry));
    EXPECT_STREQ(entry.Field(6), "12");  // no carriage return left at the end
}

TEST_F(SampleBoard, ReadsTheUserList) {
    StatsFile file(kUserListFileName);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.ReadNumberLine(kUserListLineSize), 3);
    EXPECT_EQ(file.SkipLines(1), 1);
    Entry user;
    ASSERT_TRUE(file.ReadEntry(kUserListLayout, user));
    char name[kUserListLineSize];
    EXPECT_STREQ(UserDisplayName(user, name, sizeof name), "Bo Ek");
    ASSERT_TRUE(file.ReadEntry(kUserListLayout, user));
    EXPECT_STREQ(user.Field(5), "Aarhus");
    // More users announced than there are lines: the reads stop at the end.
    EXPECT_FALSE(file.ReadEntry(kUserListLayout, user));
    EXPECT_STREQ(user.Field(2), "");
    EXPECT_EQ(file.SkipLines(5), 0);
    EXPECT_EQ(file.ReadNumberLine(), std::nullopt);
}

TEST_F(StatsFileRobustness, SkippedLinesAreTheLinesReadLineReads) {
    // Skipping n lines leaves the reader where n ReadLine calls leave it, and
    // counts what they would: lines of every length around the 16 and 64 bytes
    // compared at once, lines across the 64 KiB blocks, empty lines, carriage
    // returns, and a last line without its line feed.
    std::string varied;
    for (int i = 0; i < 3000; ++i)
        varied += std::string(static_cast<size_t>(i * 7 % 131), 'a' + i % 26) +
                  (i % 5 == 0 ? "\r\n" : "\n");
    varied += "last line";
    const std::string files[] = {
        varied,
        std::string(200, '\n'),
        "one\ntwo\n",
        "no line feed at all",
        std::string(70000, 'x') + "\n" + std::string(63, 'y') + "\n" + std::string(64, 'z'),
        "",
    };
    const int skips[] = {0,   1,   2,   15,   16,   17,   63,   64,  65,
                         199, 200, 201, 1000, 2999, 3000, 3001, 5000};
    for (size_t f = 0; f < std::size(files); ++f) {
        WriteBoardFile("KIVPROIO.KVB", files[f]);
        for (const int skip : skips) {
            StatsFileCache cache;
            for (StatsFileCache* kept : {static_cast<StatsFileCache*>(nullptr), &cache}) {
                StatsFile reference(kStatsFileName, kept);
                int read = 0;
                char line[kStatsLineSize];
                while (read < skip && reference.ReadLine(line, sizeof line)) ++read;
                StatsFile skipping(kStatsFileName, kept);
                EXPECT_EQ(skipping.SkipLines(skip), read) << "file " << f << ", skip " << skip;
                char expected[kStatsLineSize];
                const bool more = reference.ReadLine(expected, sizeof expected);
                EXPECT_EQ(skipping.ReadLine(line, sizeof line), more)
                    << "file " << f << ", skip " << skip;
                EXPECT_STREQ(line, expected) << "file " << f << ", skip " << skip;
            }
        }
    }
}

TEST_F(UserListFile, TotalUsersAreThirtyTwoBit) {
    const struct {
        const char* file;
        std::optional<int32_t> expected;
    } cases[] = {
        {"100000\n17,Smith,Divu,annie,Oslo,N\n", 100000},
        {"  42\r\n", 42},
        {"many\n", 0},
        {"", std::nullopt},  // not even line 1
    };
    for (const auto& c : cases) {
        WriteBoardFile("KIVPROUL.KVB", c.file);
        EXPECT_EQ(ReadTotalUsers(), c.expected) << "file: " << c.file;
    }
}

TEST_F(StatsFileRobustness, MissingFilesYieldNothing) {
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), std::nullopt);
    EXPECT_EQ(ReadTotalCalls(), std::nullopt);
    EXPECT_EQ(ReadTotalUsers(), std::nullopt);
    int16_t values[kHourValueCount];
    EXPECT_FALSE(ReadSectionValues(kTagCallsTotal, values, kHourValueCount));

    StatsFile file(kStatsFileName);
    EXPECT_FALSE(file.IsOpen());
    char line[kStatsLineSize] = "old";
    EXPECT_FALSE(file.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "");
    EXPECT_EQ(file.FindCountedSection(kTagTopDl), std::nullopt);
    EXPECT_EQ(file.SkipLines(3), 0);
    Entry entry;
    EXPECT_FALSE(file.ReadEntry(kTopFilesLayout, entry));

    // A directory of that name reads like an empty file.
    std::filesystem::create_directory(board / "KIVPROIO.KVB");
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), std::nullopt);
}

TEST_F(StatsFileRobustness, DevicesAndPipesAreNoStatisticsFiles) {
    // Neither may hold the host up: a device that never ends, a pipe nobody writes.
    std::filesystem::create_symlink("/dev/zero", board / "KIVPROIO.KVB");
    ASSERT_EQ(mkfifo((board / "KIVPROUL.KVB").c_str(), 0600), 0);
    EXPECT_FALSE(StatsFile(kStatsFileName).IsOpen());
    EXPECT_FALSE(StatsFile(kUserListFileName).IsOpen());
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), std::nullopt);
    EXPECT_EQ(ReadTotalUsers(), std::nullopt);

    // A link to a plain file is read as the file.
    std::filesystem::remove(board / "KIVPROIO.KVB");
    WriteBoardFile("stats.txt", "<total files> 7\n");
    std::filesystem::create_symlink(board / "stats.txt", board / "KIVPROIO.KVB");
    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 7);
}

TEST_F(StatsFileRobustness, OverlongLinesAreCutAndNeverSplit) {
    for (const std::size_t length : {std::size_t{300}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        // A tag deep inside an overlong line must not pass for a header, and the
        // line after it must still be read as a line of its own.
        std::string file = std::string(length - 20, 'x') + "<total files> 5 tail\n";
        file += "<total files> 7" + std::string(length, ' ') + "\n";
        file += "<top dl> 2\n";
        file += "  1.   " + std::string(length, 'N') + "\tannie\tOslo\t9\tNorway\t1\n";
        file += "  2.   Bo Ek\tboek\tUppsala\t5\tSweden\t" + std::string(length, '3') + "\n";
        file += "<bbs grow>\n" + std::string(length, '1') + "\n2\n";
        WriteBoardFile("KIVPROIO.KVB", file);

        EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 7);

        StatsFile stats(kStatsFileName);
        ASSERT_EQ(stats.FindCountedSection(kTagTopDl), 2);
        Entry entry;
        ASSERT_TRUE(stats.ReadEntry(kTopTransferLayout, entry));
        // The line is cut to 255 characters: the name fills what is left after the
        // rank column and the later fields are lost.
        EXPECT_EQ(std::strlen(entry.Field(1)), kStatsLineSize - 1 - 7);
        EXPECT_STREQ(entry.Field(2), "");
        ASSERT_TRUE(stats.ReadEntry(kTopTransferLayout, entry));
        EXPECT_STREQ(entry.Field(1), "Bo Ek");
        EXPECT_STREQ(entry.Field(5), "Sweden");
        EXPECT_LT(std::strlen(entry.Field(6)), kStatsLineSize);

        int16_t grow[kGrowthValueCount];
        ASSERT_TRUE(ReadSectionValues(kTagBbsGrow, grow, kGrowthValueCount));
        EXPECT_EQ(grow[1], 2);  // the long first value is one line, however long
    }
}

TEST_F(StatsFileRobustness, LinesAcrossTheReadersBlocksAreWhole) {
    // The reader takes the file in blocks of 64 KiB; a header, a tag in the middle
    // of a line, a carriage return or an entry may stand across a block's end.
    constexpr std::size_t kBlock = 64 * 1024;
    for (int shift = -16; shift <= 2; ++shift) {
        SCOPED_TRACE(shift);
        const std::size_t headerAt = kBlock + shift;
        std::string file;
        while (file.size() + 101 < headerAt - 40) file += std::string(100, 'x') + "\n";
        // A tag that is no header, just before the boundary.
        std::string decoy = "see <total dls> 7 and <top dl> 9";
        decoy += std::string(headerAt - file.size() - decoy.size() - 1, ' ');
        file += decoy + "\n";
        file += "<total dls> 42\r\n<top dl> 2\r\n";
        file += "  1.   Ann Ek\tann\tOslo\t9\tNorway\t3\r\n";
        file += "  2.   Bo Ek\tbo\tUmea\t5\tSweden\t1\r\n<total files>";
        ASSERT_EQ(file.find("<total dls> 42"), headerAt);
        WriteBoardFile("KIVPROIO.KVB", file);

        EXPECT_EQ(ReadHeaderValue(kTagTotalDls), 42);
        EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 0);  // the tag ends the file
        StatsFile stats(kStatsFileName);
        ASSERT_EQ(stats.FindCountedSection(kTagTopDl), 2);
        Entry entry;
        ASSERT_TRUE(stats.ReadEntry(kTopTransferLayout, entry));
        EXPECT_STREQ(entry.Field(1), "Ann Ek");
        EXPECT_STREQ(entry.Field(6), "3");
        ASSERT_TRUE(stats.ReadEntry(kTopTransferLayout, entry));
        EXPECT_STREQ(entry.Field(4), "5");
        EXPECT_STREQ(entry.Field(6), "1");
    }
}

TEST_F(StatsFileRobustness, BinaryJunkNeverOverflows) {
    std::mt19937 random(1996);
    std::string junk(64 * 1024, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    // Some long stretches without a line feed, and a real section at the very end.
    junk.replace(1000, 6000, 6000, '\x7F');
    junk += "\n<total files> 9\n";
    WriteBoardFile("KIVPROIO.KVB", junk);
    WriteBoardFile("KIVPROUL.KVB", junk);

    EXPECT_EQ(ReadHeaderValue(kTagTotalFiles), 9);
    for (const char* tag : {kTagTotalDls, kTagTodaysCallers, kTagTopCallers, kTagTopDl, kTagTopUl,
                            kTagTopFiles, kTagTopUploadFiles}) {
        ReadHeaderValue(tag);
    }
    ReadTotalCalls();
    ReadTotalUsers();
    int16_t values[kHourValueCount];
    ReadSectionValues(kTagCallsTotal, values, kHourValueCount);

    for (const EntryLayout* layout : {&kTodaysCallersLayout, &kTopCallersLayout,
                                      &kTopTransferLayout, &kTopFilesLayout, &kUserListLayout}) {
        StatsFile file(kUserListFileName);
        Entry entry;
        int lines = 0;
        while (file.ReadEntry(*layout, entry)) {
            ++lines;
            EXPECT_LT(std::strlen(entry.leading), layout->lineSize);
            for (int number = 1; number <= kMaxEntryFields; ++number) {
                EXPECT_LT(std::strlen(entry.Field(number)), layout->lineSize);
            }
        }
        EXPECT_GT(lines, 100);
    }
}

}  // namespace

// ---- What one run keeps -------------------------------------------------------

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything every reader gives for the two files, read in a run's order: with
// `cache`, through one run's cache, else each reader reading the files anew.
std::string EveryReading(StatsFileCache* cache) {
    std::string seen;
    auto add = [&](const char* what, const std::optional<int32_t>& value) {
        seen += what;
        seen += value ? "=" + std::to_string(*value) : " missing";
        seen += '\n';
    };
    for (const char* tag : {kTagTotalFiles, kTagTotalDls, kTagTodaysCallers}) {
        add(tag, ReadHeaderValue(tag, kStatsFileName, cache));
    }
    add("total calls", ReadTotalCalls(kStatsFileName, cache));
    add("total users", ReadTotalUsers(kUserListFileName, cache));
    for (const char* tag : {kTagBbsGrow, kTagCallsTotal, kTagCallsToday}) {
        int16_t values[kHourValueCount];
        const int count = tag == kTagBbsGrow ? kGrowthValueCount : kHourValueCount;
        add(tag, ReadSectionValues(tag, values, count, kStatsFileName, cache) ? 1 : 0);
        for (int i = 0; i < count; ++i) seen += std::to_string(values[i]) + ' ';
        seen += '\n';
    }
    const std::pair<const char*, const EntryLayout*> lists[] = {
        {kTagTodaysCallers, &kTodaysCallersLayout}, {kTagTopCallers, &kTopCallersLayout},
        {kTagTopDl, &kTopTransferLayout},           {kTagTopUl, &kTopTransferLayout},
        {kTagTopFiles, &kTopFilesLayout},           {kTagTopUploadFiles, &kTopFilesLayout}};
    for (const auto& [tag, layout] : lists) {
        // Twice, the second time from the second entry on, as a later page would.
        for (int skip : {0, 1}) {
            StatsFile file(kStatsFileName, cache);
            const std::optional<int16_t> count = file.FindCountedSection(tag);
            add(tag, count);
            if (!count) continue;
            seen += "skipped " + std::to_string(file.SkipLines(skip)) + '\n';
            Entry entry;
            for (int i = 0; i < *count && file.ReadEntry(*layout, entry); ++i) {
                seen += std::string(entry.leading) + '|';
                for (int f = 1; f <= kMaxEntryFields; ++f)
                    seen += std::string(entry.Field(f)) + '|';
                seen += '\n';
            }
        }
    }
    StatsFile users(kUserListFileName, cache);
    add("users", users.ReadNumberLine(kUserListLineSize));
    Entry user;
    char name[kUserListLineSize];
    while (users.ReadEntry(kUserListLayout, user)) {
        seen += std::string(UserDisplayName(user, name, sizeof name)) + '|' + user.Field(4) + '\n';
    }
    StatsFile lines(kStatsFileName, cache);
    char line[kValueLineSize];
    while (lines.ReadLine(line, sizeof line)) seen += std::string(line) + '\n';
    return seen;
}

using StatsRunCache = BoardTest;

TEST_F(StatsRunCache, ReadersGiveWhatFreshReadsGive) {
    // The sample board, the header cases' kind of files, lines longer than the
    // buffers, files without a last line feed or ending inside a tag, and the
    // fuzzer's corpus.
    std::vector<std::pair<std::string, std::string>> boards = {
        {ReadFile(kFixtures / "kivproio.kvb"), ReadFile(kFixtures / "kivproul.kvb")},
        {"see <total files> 3\n<total files> 7\n<todays callers>12\n<total calls>12345",
         "  42\r\n17,Smith,Divu,annie,Oslo,N"},
        {"<top dl> 3\n" + std::string(70000, 'x') + "\tb\n\r\n<bbs grow>\r\n1\r\n2\r\n",
         "2\n" + std::string(300, ',') + "\n"},
        {"", ""},
        // Files that end inside a tag: the search reads on to the end of the
        // file there and must go on in the bytes as they then stand.
        {"<total files> 3\n<bbs grow>\n1\n<tot", "1\n<tot"},
        {"<top ul> 1\r\n  1.   Bo Ek\tboek\r\n<topufi", "<"},
    };
    // A file of many reads (large enough to be kept in pages of its own), its
    // sections at the end.
    std::string large = "<top ul> 30000\n";
    const std::string filler(80, '.');
    for (int i = 0; i < 60000; ++i)
        large += "00001. Name\thandle\t" + filler + "\t" + std::to_string(i) + "\n";
    boards.push_back({large + "<total dls> 9\n<calls today>\n5\n", "1\n"});
    const fs::path corpus =
        fs::path(KIV_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "stats_fuzzer";
    for (const fs::directory_entry& seed : fs::directory_iterator(corpus)) {
        const std::string input = ReadFile(seed.path());
        const size_t split = input.find("\n%%\n");
        boards.push_back(
            {input.substr(0, split), split == std::string::npos ? input : input.substr(split + 4)});
    }
    for (size_t i = 0; i < boards.size(); ++i) {
        WriteBoardFile("KIVPROIO.KVB", boards[i].first);
        WriteBoardFile("KIVPROUL.KVB", boards[i].second);
        StatsFileCache cache;
        const std::string fresh = EveryReading(nullptr);
        EXPECT_EQ(EveryReading(&cache), fresh) << "board " << i;
        EXPECT_EQ(EveryReading(&cache), fresh) << "board " << i << ", read again";
    }
}

TEST_F(StatsRunCache, AChangedFileIsReadAnew) {
    StatsFileCache cache;
    WriteBoardFile("KIVPROIO.KVB", "<total calls> 5\n");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 5);

    // Replaced by another file, as the statistics program replaces it.
    WriteBoardFile("new.kvb", "<total calls> 6\n");
    fs::rename(board / "new.kvb", board / "KIVPROIO.KVB");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 6);

    // Rewritten where it stands: with another size ...
    WriteBoardFile("KIVPROIO.KVB", "<total calls> 77\n");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 77);
    // ... and with the same size but a later modification time.
    WriteBoardFile("KIVPROIO.KVB", "<total calls> 78\n");
    const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (board / "KIVPROIO.KVB").c_str(), later, 0), 0);
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 78);

    // Gone, then back in another spelling.
    fs::remove(board / "KIVPROIO.KVB");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), std::nullopt);
    WriteBoardFile("kivproio.kvb", "<total calls> 9\n");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 9);
    // The exact spelling, once there, is what a fresh read finds first.
    WriteBoardFile("KIVPROIO.KVB", "<total calls> 10\n");
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 10);

    // Cleared at the end of a run: nothing is kept.
    cache.Clear();
    EXPECT_EQ(ReadTotalCalls(kStatsFileName, &cache), 10);

    // The numbers of a value section go with the bytes they were read from.
    int16_t values[kGrowthValueCount];
    WriteBoardFile("KIVPROIO.KVB", "<bbs grow>\n1\n2\n");
    ASSERT_TRUE(ReadSectionValues(kTagBbsGrow, values, kGrowthValueCount, kStatsFileName, &cache));
    EXPECT_EQ(values[1], 2);
    WriteBoardFile("new.kvb", "<bbs grow>\n3\n4\n");
    fs::rename(board / "new.kvb", board / "KIVPROIO.KVB");
    ASSERT_TRUE(ReadSectionValues(kTagBbsGrow, values, kGrowthValueCount, kStatsFileName, &cache));
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[2], 0);
}

}  // namespace
