// The value tokens through the host stand-in: templates built with kivscr, a
// caller file, win.ini, kiv.ini and statistics files written here, the clock
// fixed with KIV_NOW, and `kivhost screen` generating the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "macros/value_board.h"

namespace {

using kivtest::HostRun;
using Texts = std::vector<std::string>;

// Fixtures of the groups below: all the same throw-away board.
using TodayNames = kivtest::ValueBoardTest;
using CallerRecord = kivtest::ValueBoardTest;
using PageNumbers = kivtest::ValueBoardTest;
using ValueText = kivtest::ValueBoardTest;
using StatisticsValues = kivtest::ValueBoardTest;
using NewUsersSection = kivtest::ValueBoardTest;

// A Wednesday in May.
constexpr const char* kMayWednesday = "1996-05-08 09:05";

// ---- Today's date and time in the international settings ----------------------

struct ClockCase {
    const char* intl;  // lines of win.ini's "intl" section
    const char* now;
    const char* text;
    const char* expected;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.now << " " << c.text; }

class ClockTokens : public kivtest::ValueBoardTest,
                    public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTokens, ShowTodayAsTheSettingsAsk) {
    const ClockCase& c = GetParam();
    WriteIntl(c.intl);
    EXPECT_EQ(Expand(c.text, c.now), c.expected) << c.intl << " " << c.now;
}

INSTANTIATE_TEST_SUITE_P(
    DateTimeAndNames, ClockTokens,
    ::testing::Values(
        // The date text in each order; an unknown order is month first.
        ClockCase{"", "1996-05-07 10:00", "^TODAY^", "5-07-96"},
        ClockCase{"iDate=1\n", "1996-05-07 10:00", "^TODAY^", "7-05-96"},
        ClockCase{"iDate=2\n", "1996-05-07 10:00", "^TODAY^", "96-05-07"},
        ClockCase{"iDate=5\n", "1996-05-07 10:00", "^TODAY^", "5-07-96"},
        ClockCase{"iDate=2\n", "2003-05-07 10:00", "^TODAY^", "3-05-07"},
        // Only the first character of a longer separator.
        ClockCase{"sDate=./\n", "1996-05-07 10:00", "^TODAY^", "5.07.96"},
        // The time text: midnight and noon on the 12-hour dial, the 24-hour clock.
        ClockCase{"", "1996-05-07 00:00", "^NOW^", "12:00 AM"},
        ClockCase{"", "1996-05-07 12:00", "^NOW^", "12:00 PM"},
        ClockCase{"s1159=vm\ns2359=nm\nsTime=.\n", "1996-05-07 21:07", "^NOW^", "9.07 nm"},
        ClockCase{"iTime=1\n", "1996-05-07 09:05", "^NOW^", "09:05"},
        // The weekday's number, not the day of the month.
        ClockCase{"", kMayWednesday, "^TODAY.DAY^ ^TODAY.WEEKDAY^", "3 Wednesday"},
        ClockCase{"", "1996-05-12 09:05", "^TODAY.DAY^ ^TODAY.WEEKDAY^", "0 Sunday"},
        ClockCase{"", kMayWednesday, "^TODAY.WEEKDAY.L^ ^TODAY.WEEKDAY.U^", "wednesday WEDNESDAY"},
        ClockCase{"", kMayWednesday, "^TODAY.YY^ ^TODAY.YYYY^", "96 1996"},
        ClockCase{"", "2003-05-07 10:00", "^TODAY.YY^ ^TODAY.YYYY^", "103 2003"},
        // The case variants convert the stored name, so it stays converted.
        ClockCase{"", kMayWednesday, "^TODAY.MONTH.U^ ^TODAY.MONTH^", "MAY MAY"},
        ClockCase{"", kMayWednesday, "^TODAY.MONTH^ ^TODAY.MONTH.U^", "May MAY"},
        ClockCase{"", "1996-12-24 09:05", "^TODAY.MONTH.L^", "december"}));

TEST_F(TodayNames, CaseVariantsUseTheNordicMappingAndLastTheRun) {
    // A replaced month name: 'æ' and 'é' have capitals in the mapping, 'ü' has none.
    const std::string may = "m\xe6y-\xfc-\xe9";
    HostRun run = Generate({"^TEXT.MONTHS.LONG=a,b,c,d," + may + "^", "^TODAY.MONTH.U^",
                            "^TODAY.MONTH^", "^TODAY.MONTH.L^"},
                           kMayWednesday);
    EXPECT_EQ(run.texts, (Texts{"", "M\xc6Y-\xfc-\xc9", "M\xc6Y-\xfc-\xc9", may}));
}

// ---- The caller's record -------------------------------------------------------

struct CallerText {
    const char* token;
    const char* key;  // the caller file's key
    bool blankWhenEmpty;
};

// Every caller text, in the table's order: a mix-up of two fields shows here.
constexpr CallerText kCallerTexts[] = {
    {"USER.MIDDLE", "UserMiddle", true},    {"USER.TITLE", "UserTitle", true},
    {"USER.ADRESS1", "UserAddress1", true}, {"USER.ADRESS2", "UserAddress2", true},
    {"USER.POSTAL", "UserPostal", true},    {"USER.CITY", "UserCity", true},
    {"USER.STATE", "UserState", true},      {"USER.COMPANY", "UserCompany", true},
    {"USER.TEL.HOME", "UserTelHome", true}, {"USER.TEL.WORK", "UserTelWork", true},
    {"USER.TEL.BBS", "UserTelBbs", true},   {"USER.TEL.FAX", "UserTelFax", true},
    {"USER.HANDLE", "UserHandle", false},   {"USER.POSITION", "UserPosition", false},
    {"USER.COUNTRY", "UserCountry", false}, {"USER.LOCALNET", "UserLocalNet", false},
    {"USER.NETID", "UserNetId", false},     {"BBS.NAME", "BbsName", false},
    {"BBS.SERIAL", "BbsSerial", false},
};

TEST_F(CallerRecord, CallerTextsComeFromTheirOwnHostFields) {
    std::string lines;
    Texts texts, expected;
    for (const CallerText& field : kCallerTexts) {
        lines += std::string(field.key) + "=<" + field.key + " K\xf6ln>\n";
        texts.push_back(std::string("[^") + field.token + "^]");
        expected.push_back(std::string("[<") + field.key + " K\xf6ln>]");
    }
    WriteCaller(lines);
    EXPECT_EQ(Generate(texts, kMayWednesday).texts, expected);
}

TEST_F(CallerRecord, EmptyCallerTextsAreBlankOnlyWhereTheRecordKeepsABlank) {
    WriteCaller("UserId=7\n");
    Texts texts, expected;
    for (const CallerText& field : kCallerTexts) {
        texts.push_back(std::string("[^") + field.token + "^]");
        expected.push_back(field.blankWhenEmpty ? "[ ]" : "[]");
    }
    EXPECT_EQ(Generate(texts, kMayWednesday).texts, expected);
}

struct CallerCase {
    const char* intl;
    const char* caller;  // lines of the caller file
    const char* text;
    const char* expected;
};

void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.text; }

class CallerValues : public kivtest::ValueBoardTest,
                     public ::testing::WithParamInterface<CallerCase> {};

TEST_P(CallerValues, ShowTheCallersRecord) {
    const CallerCase& c = GetParam();
    WriteIntl(c.intl);
    WriteCaller(c.caller);
    EXPECT_EQ(Expand(c.text), c.expected) << c.caller;
}

INSTANTIATE_TEST_SUITE_P(
    FiguresDatesAndHours, CallerValues,
    ::testing::Values(
        CallerCase{"", "UserId=100000\nUserCalls=42\n", "^USER.ID^/^USER.CALLS^", "100000/42"},
        CallerCase{"", "UserDownloadBytes=2147483647\nUserUploadBytes=-5\n",
                   "^USER.DLBYTES^ ^USER.ULBYTES^", "2147483647 -5"},
        // File counts are unsigned 16-bit counts at the host.
        CallerCase{"", "UserDownloadFiles=40000\nUserUploadFiles=12\n",
                   "^USER.DLFILES^ ^USER.ULFILES^", "40000 12"},
        CallerCase{"", "UserDownloadLeftToday=-1\n", "^USER.DLLEFT.TODAY^", "n/a"},
        CallerCase{"", "UserDownloadLeftToday=0\n", "^USER.DLLEFT.TODAY^", "0"},
        CallerCase{"", "UserDownloadLeftToday=70000\n", "^USER.DLLEFT.TODAY^", "70000"},
        CallerCase{"", "UserId=1\n", "^USER.DLLEFT.TODAY^", "n/a"},  // the host's default
        // Dates of the record, packed by the host and unpacked for the date text.
        CallerCase{"", "UserBirthDate=1970-11-03\n", "^USER.BIRTHDATE^", "11-03-70"},
        CallerCase{"iDate=2\nsDate=/\n", "UserFirstCall=1994-02-01\nUserLastCall=2003-12-31\n",
                   "^USER.FIRSTCALL^ ^USER.LASTCALL^", "94/02/01 3/12/31"},
        CallerCase{"iDate=1\n", "UserLastCall=2000-01-09\n", "^USER.LASTCALL^", "9-01-00"},
        // Paging hours: minutes after midnight as a time text.
        CallerCase{"", "PageFrom=13:05\nPageTo=0\n", "^BBS.PAGEFROM^-^BBS.PAGETO^",
                   "1:05 PM-12:00 AM"},
        CallerCase{"iTime=1\n", "PageFrom=785\nPageTo=1439\n", "^BBS.PAGEFROM^-^BBS.PAGETO^",
                   "13:05-23:59"},
        // Figures outside the day are taken into it.
        CallerCase{"iTime=1\n", "PageFrom=1500\nPageTo=-1\n", "^BBS.PAGEFROM^-^BBS.PAGETO^",
                   "01:00-23:59"},
        CallerCase{"", "UserId=1\n", "[^USER.COMMENT^]", "[]"}));

TEST_F(CallerRecord, ScreenDirectoryIsShownAsTheHostGivesIt) {
    WriteCaller("ScreenDirectory=Screens\n");
    HostRun run = Generate({"^BBS.SCREENDIR^"}, kMayWednesday, "T.SCR", "Screens");
    EXPECT_EQ(run.texts, Texts{"Screens"}) << run.transcript;
}

// ---- The birthday flag ------------------------------------------------------------

struct BirthdayCase {
    const char* birthDate;  // empty: none on record
    const char* transcriptLine;
};

void PrintTo(const BirthdayCase& c, std::ostream* os) { *os << "born " << c.birthDate; }

class BirthdayFlag : public kivtest::ValueBoardTest,
                     public ::testing::WithParamInterface<BirthdayCase> {};

TEST_P(BirthdayFlag, IsSetOnTheCallersBirthday) {
    const BirthdayCase& c = GetParam();
    WriteCaller(std::string("UserId=5\nUserBirthDate=") + c.birthDate + "\n");
    HostRun run = Generate({"Happy [^USER.ISBIRTHDAY^]"}, kMayWednesday);
    EXPECT_EQ(run.texts, Texts{"Happy []"});
    EXPECT_NE(run.transcript.find(std::string(c.transcriptLine) + "\n"), std::string::npos)
        << run.transcript;
    // Once, and before the screen is shown.
    EXPECT_LT(run.transcript.find(c.transcriptLine), run.transcript.find("show: "));
    EXPECT_EQ(run.transcript.find("isbirthday"), run.transcript.rfind("isbirthday"));
}

INSTANTIATE_TEST_SUITE_P(BirthDates, BirthdayFlag,
                         ::testing::Values(BirthdayCase{"1996-05-08", "flag set: isbirthday"},
                                           BirthdayCase{"1961-05-08", "flag set: isbirthday"},
                                           BirthdayCase{"1996-05-09", "flag clear: isbirthday"},
                                           BirthdayCase{"1961-06-08", "flag clear: isbirthday"},
                                           BirthdayCase{"", "flag clear: isbirthday"}));

// ---- Page numbers, usage date ----------------------------------------------------

TEST_F(PageNumbers, PageTokensShowThePagesOfTheParameterText) {
    const Texts pages = {"^USERLIST.PAGE^ ^MORE.PAGE^ ^TODAYCALLERS.PAGE^"};
    EXPECT_EQ(Generate(pages, kMayWednesday, "T.SCR UL=4 TC=2").texts, Texts{"4 4 2"});
    EXPECT_EQ(Generate(pages, kMayWednesday, "T.SCR").texts, Texts{"1 1 0"});
    EXPECT_EQ(Generate(pages, kMayWednesday, "T.SCR UL=0 TC=-3").texts, Texts{"1 1 0"});
}

struct UsageDateCase {
    const char* kivIni;  // null: no kiv.ini at all
    const char* expected;
};

void PrintTo(const UsageDateCase& c, std::ostream* os) {
    *os << (c.kivIni != nullptr ? c.kivIni : "no kiv.ini");
}

class UsageDate : public kivtest::ValueBoardTest,
                  public ::testing::WithParamInterface<UsageDateCase> {};

TEST_P(UsageDate, ComesFromTheSettingsFile) {
    if (GetParam().kivIni != nullptr) WriteKivIni(GetParam().kivIni);
    EXPECT_EQ(Expand("Stats of [^USAGE.DATE^]"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UsageDate,
    ::testing::Values(UsageDateCase{nullptr, "Stats of [##-##-##]"},
                      UsageDateCase{"[KIV]\nDateOfStats=12-24-96\n", "Stats of [12-24-96]"},
                      UsageDateCase{"[kiv]\ndateofstats=5.7.96\n", "Stats of [5.7.96]"},
                      UsageDateCase{"[KIV]\nGrailPass=x\n", "Stats of [##-##-##]"},
                      UsageDateCase{"[KIV]\nDateOfStats=\n", "Stats of []"}));

TEST_F(ValueText, LongValuesAreCutToTheRecord) {
    WriteKivIni("[KIV]\nDateOfStats=" + std::string(400, 'd') + "\n");
    HostRun run = Generate({"^USAGE.DATE^", "^USAGE.DATE^^USAGE.DATE^ end"}, kMayWednesday);
    // 299 characters of the setting, then the record's 240.
    EXPECT_EQ(run.texts, (Texts{std::string(240, 'd'), std::string(240, 'd')}));
}

// ---- Statistics values ----------------------------------------------------------

struct StatsCase {
    const char* io;  // KIVPROIO.KVB
    const char* text;
    const char* expected;
};

void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.text; }

class StatsValues : public kivtest::ValueBoardTest,
                    public ::testing::WithParamInterface<StatsCase> {};

TEST_P(StatsValues, ReadTheirSection) {
    WriteBoardFile("KIVPROIO.KVB", GetParam().io);
    EXPECT_EQ(Expand(GetParam().text), GetParam().expected) << GetParam().io;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, StatsValues,
    ::testing::Values(
        // The total of calls starts right after its tag, and is held in 32 bits.
        StatsCase{"<total calls>12345\n", "^BBS.TOTALCALLS^", "12345"},
        StatsCase{"<total calls> 12345\n", "^BBS.TOTALCALLS^", "12345"},
        StatsCase{"<total calls> 100000\n", "^BBS.TOTALCALLS^", "100000"},
        // Other numbers after one separator, held in 16 bits.
        StatsCase{"<todays callers>12\n", "^TODAY.CALLS^", "2"},
        StatsCase{"<todays callers> 12\nA\nB\n", "^TODAY.CALLS^", "12"},
        StatsCase{"<total files> 40000\n", "^BBS.TOTALFILES^", "-25536"},
        StatsCase{"<total dls> 17abc\r\n", "^BBS.TOTALDL^", "17"},
        StatsCase{"<total dls> x\n", "[^BBS.TOTALDL^]", "[0]"},
        // Only a tag in column 1 makes a header.
        StatsCase{" <total files> 5\n", "[^BBS.TOTALFILES^]", "[]"},
        StatsCase{"see <total files> 3\n<total files> 7\n", "^BBS.TOTALFILES^", "7"},
        StatsCase{"<total dls> 4\n<total dls> 9\n", "^BBS.TOTALDL^", "4"},
        // Sections in any order.
        StatsCase{"<todays callers> 2\nx\ny\n<total dls> 8\n<bbs grow>\n1\n2\n3\n4\n5\n6\n7\n8\n"
                  "9\n10\n11\n12\n13\n<total files> 6\n<total calls> 99\n",
                  "^BBS.TOTALCALLS^ ^BBS.TOTALFILES^ ^BBS.TOTALDL^ ^TODAY.CALLS^ ^NEWUSERS.MAY^",
                  "99 6 8 2 6"},
        StatsCase{"<total calls> 1\n", "[^BBS.TOTALFILES^][^BBS.TOTALDL^][^TODAY.CALLS^]",
                  "[][][]"}));

TEST_F(StatisticsValues, MissingStatisticsFilesGiveNoText) {
    EXPECT_EQ(Expand("[^BBS.TOTALCALLS^][^BBS.TOTALFILES^][^BBS.TOTALDL^][^TODAY.CALLS^]"
                     "[^BBS.TOTALUSERS^]"),
              "[][][][][]");
}

TEST_F(StatisticsValues, TotalUsersIsTheFirstLineOfTheUserList) {
    const Texts total = {"[^BBS.TOTALUSERS^]"};
    WriteBoardFile("KIVPROUL.KVB", "  100000\n17,Smith,Divu,annie,Oslo,N\n");
    EXPECT_EQ(Generate(total, kMayWednesday).texts, Texts{"[100000]"});
    WriteBoardFile("KIVPROUL.KVB", "");
    EXPECT_EQ(Generate(total, kMayWednesday).texts, Texts{"[]"});
}

TEST_F(StatisticsValues, StatisticsFilesAreFoundWithoutRegardToCase) {
    WriteBoardFile("kivproio.kvb", "<total files> 31\n");
    WriteBoardFile("kivproul.kvb", "12\n");
    EXPECT_EQ(Expand("^BBS.TOTALFILES^ ^BBS.TOTALUSERS^"), "31 12");
}

// ---- New users per month ------------------------------------------------------

// "<bbs grow>" with last December's figure, then January to December.
std::string BbsGrow(int lastDecember, std::vector<int> months) {
    months.resize(12, 0);
    std::string section = "<bbs grow>\n" + std::to_string(lastDecember) + "\n";
    for (int count : months) section += std::to_string(count) + "\n";
    return section;
}

struct NewUsersCase {
    std::string io;
    const char* now;
    const char* text;
    const char* expected;
};

void PrintTo(const NewUsersCase& c, std::ostream* os) { *os << c.now << " " << c.text; }

class NewUsers : public kivtest::ValueBoardTest,
                 public ::testing::WithParamInterface<NewUsersCase> {};

TEST_P(NewUsers, CountTheMonths) {
    WriteBoardFile("KIVPROIO.KVB", GetParam().io);
    EXPECT_EQ(Expand(GetParam().text, GetParam().now), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    BbsGrow, NewUsers,
    ::testing::Values(
        NewUsersCase{BbsGrow(7, {5, 9, 9, 2}), kMayWednesday,
                     "^NEWUSERS.MAX^ ^NEWUSERS.MAX.MONTH^ ^NEWUSERS.MAX.MONTH.U^ "
                     "^NEWUSERS.MAX.MONTH.L^",
                     "9 February FEBRUARY february"},
        NewUsersCase{BbsGrow(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), kMayWednesday,
                     "^NEWUSERS.JAN^ ^NEWUSERS.FEB^ ^NEWUSERS.MAR^ ^NEWUSERS.APR^ "
                     "^NEWUSERS.MAY^ ^NEWUSERS.JUN^ ^NEWUSERS.JUL^ ^NEWUSERS.AUG^ "
                     "^NEWUSERS.SEP^ ^NEWUSERS.OCT^ ^NEWUSERS.NOV^ ^NEWUSERS.DEC^",
                     "1 2 3 4 5 6 7 8 9 10 11 12"},
        NewUsersCase{BbsGrow(7, {1, 2, 3, 4, 5}), kMayWednesday, "^NEWUSERS.NOW^ ^NEWUSERS.PREV^",
                     "5 4"},
        // In January the month before is last December, line 1 of the section.
        NewUsersCase{BbsGrow(7, {1, 2, 3}), "1996-01-15 10:00", "^NEWUSERS.NOW^ ^NEWUSERS.PREV^",
                     "1 7"},
        // Last December never counts for the largest month.
        NewUsersCase{BbsGrow(50, {3, 1}), kMayWednesday, "^NEWUSERS.MAX^ ^NEWUSERS.MAX.MONTH^",
                     "3 January"},
        NewUsersCase{BbsGrow(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}), kMayWednesday,
                     "^NEWUSERS.MAX.MONTH^", "December"},
        // Every month negative: the maximum as it stands, and no month to name.
        NewUsersCase{BbsGrow(3, std::vector<int>(12, -2)), kMayWednesday,
                     "[^NEWUSERS.MAX^][^NEWUSERS.MAX.MONTH^][^NEWUSERS.MAX.MONTH.U^]"
                     "[^NEWUSERS.MAX.MONTH.L^]",
                     "[-1][][][]"},
        // Values of 16 bits; lines missing at the end of the file are 0.
        NewUsersCase{"<bbs grow>\n0\n70000\n", kMayWednesday,
                     "^NEWUSERS.JAN^ ^NEWUSERS.FEB^ ^NEWUSERS.MAX^ ^NEWUSERS.MAX.MONTH^",
                     "4464 0 4464 January"}));

TEST_F(NewUsersSection, MonthNamesOfTheNewUsersFollowTheTable) {
    WriteBoardFile("KIVPROIO.KVB", BbsGrow(0, {1, 8}));
    HostRun run = Generate(
        {"^TEXT.MONTHS.LONG=Tammikuu,Helmikuu^", "^NEWUSERS.MAX.MONTH.U^", "^NEWUSERS.MAX.MONTH^"},
        kMayWednesday);
    EXPECT_EQ(run.texts, (Texts{"", "HELMIKUU", "HELMIKUU"}));
}

TEST_F(NewUsersSection, MissingNewUsersSectionDropsOnlyItsRecord) {
    const Texts texts = {"before", "City ^USER.CITY^ new ^NEWUSERS.MAX^ tail", "^NEWUSERS.JAN^",
                         "after"};
    // No statistics file, then a file without the section.
    HostRun missing = Generate(texts, kMayWednesday);
    EXPECT_EQ(missing.texts, (Texts{"before", "after"}));
    EXPECT_EQ(missing.exitStatus, 0);
    WriteBoardFile("KIVPROIO.KVB", "<total calls> 5\n bbs grow>\nx<bbs grow>\n");
    EXPECT_EQ(Generate(texts, kMayWednesday).texts, (Texts{"before", "after"}));
}

// ---- Odd statistics files -------------------------------------------------------

// Deterministic bytes of every value, NUL, carriage returns and line feeds included.
std::string Junk(size_t size) {
    std::string bytes;
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
}

const Texts kStatisticsTexts = {
    "[^BBS.TOTALCALLS^][^BBS.TOTALFILES^][^BBS.TOTALDL^][^TODAY.CALLS^][^BBS.TOTALUSERS^]",
    "[^NEWUSERS.JAN^][^NEWUSERS.MAX^][^NEWUSERS.MAX.MONTH^][^NEWUSERS.NOW^]", "end"};

struct OddFileCase {
    const char* name;
    std::string io;
    std::string ul;
    Texts expected;
};

void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

class OddStatisticsFiles : public kivtest::ValueBoardTest,
                           public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddStatisticsFiles, StillGiveAScreen) {
    WriteBoardFile("KIVPROIO.KVB", GetParam().io);
    WriteBoardFile("KIVPROUL.KVB", GetParam().ul);
    HostRun run = Generate(kStatisticsTexts, kMayWednesday);
    EXPECT_EQ(run.exitStatus, 0) << run.transcript;
    EXPECT_NE(run.transcript.find("result: 2\n"), std::string::npos) << run.transcript;
    ASSERT_TRUE(run.generated);
    ASSERT_FALSE(run.texts.empty());
    if (!GetParam().expected.empty()) {
        EXPECT_EQ(run.texts, GetParam().expected);
    }
    EXPECT_EQ(run.texts.back(), "end");
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddStatisticsFiles,
    ::testing::Values(
        // A long line is one line: its tail never counts as a line of its own, so a tag
        // past the 255th character is no header, and numbers read as far as they go.
        // A long line is one line: its tail never counts as a line of its own, so a tag
        // past the 255th character is no header; numbers read as far as they go.
        OddFileCase{"LongLines",
                    "<total calls> 77" + std::string(5000, 'x') + "\n" + std::string(300, 'x') +
                        "<total files> 1\n" + std::string(4990, 'y') +
                        "<bbs grow>\n<total files> 3\n<total dls> 4" + std::string(300, ' ') +
                        "5\n<todays callers> 2\n" + std::string(5000, '-') + "\n\n" +
                        "<bbs grow>\n11" + std::string(5000, 'a') + "\n3" + std::string(5000, '.') +
                        "\n12" + std::string(300, ' ') + "\n",
                    "40" + std::string(300, 'x') + "\n",
                    Texts{"[77][3][4][2][40]", "[3][12][February][0]", "end"}},
        OddFileCase{"Junk", Junk(20000), Junk(3000), Texts{}},
        OddFileCase{"JunkAroundSections",
                    Junk(4000) + "\n<total files> 12\n" + Junk(4000) + "\n" + BbsGrow(0, {6}),
                    "8\n" + Junk(500), Texts{"[][12][][][8]", "[6][6][January][0]", "end"}},
        OddFileCase{"EmptyFiles", "", "", Texts{"[][][][][]", "end"}},
        // The fourth month value is the next section's header, read as a number.
        OddFileCase{"CarriageReturns", "<bbs grow>\r\n1\r\n2\r\n3\r\n<total dls> 5\r\n", "4\r\n",
                    Texts{"[][][5][][4]", "[2][3][February][0]", "end"}}),
    [](const ::testing::TestParamInfo<OddFileCase>& info) { return info.param.name; });

TEST_F(StatisticsValues, LongLinesKeepTheirLeadingDigits) {
    WriteBoardFile("KIVPROIO.KVB", "<total files> 31" + std::string(5000, 'z') + "\n" +
                                       std::string(300, 'q') + "\n<total dls> 9\n");
    WriteBoardFile("KIVPROUL.KVB", "250" + std::string(5000, ',') + "\n");
    EXPECT_EQ(Expand("^BBS.TOTALFILES^ ^BBS.TOTALDL^ ^BBS.TOTALUSERS^"), "31 9 250");
}

}  // namespace
