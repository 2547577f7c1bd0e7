// The list macros through the host stand-in: templates built with kivscr, statistics
// files in the board directory, `kivhost screen` generating the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "screengen/screen_records.h"
#include "testing/screen_board.h"

namespace {

using kivtest::Screen;
using kivtest::ScreenRecord;
using Rows = std::vector<std::string>;

constexpr int kLineHeight = 10;
constexpr int kListTop = 100;

// A template of one list macro in a box of `rows` lines, followed by the paging
// buttons of today's callers and of the user list (their call records carry the
// pages as they stand after the list).
std::string ListTemplate(const std::string& macro, int rows) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "screen 1\n"
                  "text font=0,0,%d,0 colour=15 rect=20,%d,300,%d \"^%s^\"\n"
                  "button tag=1 action=2 \"^TODAYCALLERS.PREV^\"\n"
                  "button tag=2 action=2 \"^TODAYCALLERS.NEXT^\"\n"
                  "button tag=3 action=2 \"^USERLIST.NEXT^\"\n",
                  kLineHeight, kListTop, kListTop + rows * kLineHeight, macro.c_str());
    return text;
}

std::string Name(const char* stem, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d", stem, number);
    return name;
}

Rows NameRange(const char* stem, int first, int last) {
    Rows names;
    for (int i = first; i <= last; ++i) names.push_back(Name(stem, i));
    return names;
}

// "<todays callers> COUNT" and `lines` entry lines 'Caller01' ... ; the login column
// is 15 characters wide.
std::string TodaysCallers(int count, int lines) {
    std::string file = "<todays callers> " + std::to_string(count) + "\n";
    for (int i = 1; i <= lines; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%02d:%02d          %s\th%d\tcity%d\t-\t\n", 8 + i / 60,
                      i % 60, Name("Caller", i).c_str(), i, i);
        file += line;
    }
    return file;
}

// KIVPROUL.KVB with TOTAL on line 1 and `lines` users 'User01' ... (the first name).
std::string UserList(int total, int lines) {
    std::string file = std::to_string(total) + "\n";
    for (int i = 1; i <= lines; ++i) {
        file +=
            std::to_string(i) + ",Last," + Name("User", i) + ",h" + std::to_string(i) + ",City,\n";
    }
    return file;
}

class ListTest : public kivtest::ScreenBoardTest {
  protected:
    void WriteBoardFile(const std::string& name, const std::string& content) const {
        kivtest::WriteText(board / name, content);
    }

    void CopyFixture(const std::string& relative, const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(KIV_TEST_DATA) / relative, board / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Runs `kivhost screen PARAMETERS` on the board and reads the generated screen
    // (FileNumber 1: kiv00001.scr).
    Screen Generate(const std::string& parameters) {
        const std::filesystem::path generated = board / "kiv00001.scr";
        std::filesystem::remove(generated);
        lastRun = Host(parameters);
        return kivtest::ReadScreen(generated);
    }

    Screen GenerateList(const std::string& macro, int rows, const std::string& parameters) {
        BuildScreen("LIST.SCR", ListTemplate(macro, rows));
        return Generate(parameters);
    }

    kivtest::ProgramResult lastRun;
};

// ---- Page windows ---------------------------------------------------------------

struct TodayCallersCase {
    const char* what;
    int count;  // the section header's count
    int lines;  // entry lines in the file
    const char* parameters;
    int firstEntry;  // 0: no rows
    int lastEntry;
    int pageShown;  // the page the list settled on: the NEXT button carries it + 1
};

TEST_F(ListTest, TodayCallersPageWindows) {
    const TodayCallersCase cases[] = {
        {"no TC= shows the last page", 23, 23, "LIST.SCR", 14, 23, 3},
        {"TC=2", 23, 23, "LIST.SCR UL=1 TC=2", 11, 20, 2},
        {"TC=1", 23, 23, "LIST.SCR UL=1 TC=1", 1, 10, 1},
        {"full last page, page 0", 20, 20, "LIST.SCR UL=1 TC=0", 11, 20, 3},
        {"a page far beyond the end", 23, 23, "LIST.SCR UL=1 TC=100", 14, 23, 3},
        {"no callers", 0, 0, "LIST.SCR", 0, 0, 1},
        {"fewer than a page", 5, 5, "LIST.SCR", 1, 5, 1},
        {"fewer than a page, TC=4", 5, 5, "LIST.SCR UL=1 TC=4", 1, 5, 1},
        {"count beyond the lines, TC=1", 50, 3, "LIST.SCR UL=1 TC=1", 1, 3, 1},
        {"count beyond the lines, last page", 50, 3, "LIST.SCR", 0, 0, 6},
    };
    for (const TodayCallersCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("KIVPROIO.KVB", TodaysCallers(c.count, c.lines));
        const Screen screen = GenerateList("TODAYCALLERS.NAME", 10, c.parameters);
        ASSERT_TRUE(screen.read && screen.whole);
        const Rows expected =
            c.firstEntry == 0 ? Rows{} : NameRange("Caller", c.firstEntry, c.lastEntry);
        EXPECT_EQ(screen.Texts(), expected);
        const std::string next = "LIST.SCR UL=1 TC=" + std::to_string(c.pageShown + 1);
        const std::string prev = "LIST.SCR UL=1 TC=" + std::to_string(std::max(c.pageShown - 1, 1));
        EXPECT_EQ(screen.CallParameters(),
                  (Rows{prev, next, "LIST.SCR UL=2 TC=" + std::to_string(c.pageShown)}));
    }
}

TEST_F(ListTest, AWrappedPageNeverReadsPastTheSection) {
    // With 30 rows a page, page 1094 skips 1093 * 30 = 32790 entries, which wraps
    // to -32746 in 16 bits: the page stands and the window asks for 30 rows from
    // the top. Only the section's 23 entries become rows, not the lines after it.
    WriteBoardFile("KIVPROIO.KVB",
                   TodaysCallers(23, 23) + "<top dl> 9\n       Other\th\tc\t1\tst\t2\n");
    const Screen screen = GenerateList("TODAYCALLERS.NAME", 30, "LIST.SCR UL=1 TC=1094");
    EXPECT_EQ(screen.Texts(), NameRange("Caller", 1, 23));
    ASSERT_EQ(screen.CallParameters().size(), 3u);
    EXPECT_EQ(screen.CallParameters()[1], "LIST.SCR UL=1 TC=1095");
}

struct UserListCase {
    const char* what;
    int total;
    int lines;
    const char* parameters;
    int firstUser;  // 0: no rows
    int lastUser;
};

TEST_F(ListTest, UserListPageWindows) {
    const UserListCase cases[] = {
        {"T=25 UL=3: the last five", 25, 25, "LIST.SCR UL=3", 21, 25},
        {"T=25 UL=9 is pulled back", 25, 25, "LIST.SCR UL=9", 21, 25},
        {"T=25 UL=1", 25, 25, "LIST.SCR UL=1", 1, 10},
        {"T=20 UL=3 shows nothing", 20, 20, "LIST.SCR UL=3", 0, 0},
        {"no UL= is page 1", 25, 25, "LIST.SCR", 1, 10},
        {"fewer lines than users", 25, 12, "LIST.SCR UL=2", 11, 12},
        {"no users", 0, 0, "LIST.SCR UL=1", 0, 0},
    };
    for (const UserListCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("KIVPROUL.KVB", UserList(c.total, c.lines));
        const Screen screen = GenerateList("USERLIST.NAME", 10, c.parameters);
        ASSERT_TRUE(screen.read && screen.whole);
        Rows expected;
        for (int i = c.firstUser; c.firstUser != 0 && i <= c.lastUser; ++i) {
            expected.push_back(Name("User", i) + " Last");
        }
        EXPECT_EQ(screen.Texts(), expected);
    }
}

TEST_F(ListTest, UserListPageIsNeverCorrected) {
    WriteBoardFile("KIVPROUL.KVB", UserList(25, 25));
    const Screen screen = GenerateList("USERLIST.NAME", 10, "LIST.SCR UL=9 TC=2");
    ASSERT_EQ(screen.CallParameters().size(), 3u);
    EXPECT_EQ(screen.CallParameters()[2], "LIST.SCR UL=10 TC=2");
}

TEST_F(ListTest, TopListsAlwaysStartAtTheirFirstEntry) {
    // Fifteen entries in every top section; a parameter's pages do not move them.
    struct Section {
        const char* tag;
        const char* rankColumns;  // the files lists have none
    };
    const Section sections[] = {{"<top callers>", "  #    "},
                                {"<top dl>", "  #    "},
                                {"<top ul>", "  #    "},
                                {"<topfiles total>", ""},
                                {"<topufiles total>", ""}};
    std::string file;
    for (const Section& section : sections) {
        file += std::string(section.tag) + " 15\n";
        for (int i = 1; i <= 15; ++i) {
            file += section.rankColumns + Name("Top", i) + "\th\tc\t1\tst\t2\n";
        }
    }
    WriteBoardFile("KIVPROIO.KVB", file);
    for (const char* macro :
         {"TOPCALLERS.NAME", "TOPDL.NAME", "TOPUL.NAME", "TOPFILES.ALL.NAME", "TOPFILES.UL.NAME"}) {
        SCOPED_TRACE(macro);
        for (const char* parameters : {"LIST.SCR", "LIST.SCR UL=2 TC=2", "LIST.SCR UL=5 TC=9"}) {
            SCOPED_TRACE(parameters);
            EXPECT_EQ(GenerateList(macro, 10, parameters).Texts(), NameRange("Top", 1, 10));
        }
    }
}

// ---- Row texts ----------------------------------------------------------------

struct FieldCase {
    const char* macro;
    Rows rows;
};

TEST_F(ListTest, EveryListMacroShowsItsField) {
    CopyFixture("lists/KIVPROIO.KVB", "KIVPROIO.KVB");
    CopyFixture("lists/KIVPROUL.KVB", "KIVPROUL.KVB");
    const FieldCase cases[] = {
        // Name from column 16; trailing blanks and tabs go in every list but the users'.
        {"TODAYCALLERS.NAME", {"Bob Stone", "Ann Lee", "Cy Young", "Di Ross"}},
        {"TODAYCALLERS.HANDLE", {"bobby", "ann", "cy", "di"}},
        {"TODAYCALLERS.CITY", {"Oslo", "Bergen", "Troms\xf8", "Bod\xf8"}},
        {"TODAYCALLERS.LOGIN", {"09:12", "10:40", "11:02", "11:30"}},
        // A time only when the third character is a colon: '-', '' and '1:' are on line.
        {"TODAYCALLERS.LOGOUT", {"13:05", "ONLINE", "ONLINE", "ONLINE"}},
        {"TOPCALLERS.NAME", {"Bob Stone", "Ann Lee"}},
        {"TOPCALLERS.HANDLE", {"bobby", "ann"}},
        {"TOPCALLERS.CITY", {"Oslo", "Bergen"}},
        {"TOPCALLERS.CALLS", {"120", "99"}},
        {"TOPCALLERS.STATE", {"Norway", "Norway"}},
        {"TOPDL.NAME", {"Ann Lee", "Bob Stone"}},
        {"TOPDL.HANDLE", {"ann", "bobby"}},
        {"TOPDL.CITY", {"Bergen", "Oslo"}},
        {"TOPDL.BYTES", {"5000000", "120000"}},
        {"TOPDL.STATE", {"Norway", "Norway"}},
        {"TOPDL.FILES", {"321", "12"}},
        {"TOPUL.NAME", {"Cy Young"}},
        {"TOPUL.HANDLE", {"cy"}},
        {"TOPUL.CITY", {"Troms\xf8"}},
        {"TOPUL.BYTES", {"777"}},
        {"TOPUL.STATE", {"Norway"}},
        {"TOPUL.FILES", {"3"}},
        {"TOPFILES.ALL.NAME", {"KIVPRO.ZIP", "GAMES.ZIP"}},
        {"TOPFILES.ALL.TITLE", {"Kiv Pro screens", "Games"}},
        {"TOPFILES.ALL.HANDLE", {"bobby", "ann"}},
        {"TOPFILES.ALL.DL", {"42", "7"}},
        {"TOPFILES.UL.NAME", {"NEW.TXT"}},
        {"TOPFILES.UL.TITLE", {"New this week"}},
        {"TOPFILES.UL.HANDLE", {"cy"}},
        {"TOPFILES.UL.DL", {"3"}},
        // Field 3, a blank, field 2; fields shown untouched; the state is field 6.
        {"USERLIST.NAME", {"Divu Smith", "Ann Lee", "Cy Young"}},
        {"USERLIST.HANDLE", {"annie", "ann", "cy"}},
        {"USERLIST.CITY", {"Oslo  ", "Bergen", "Troms\xf8"}},
        {"USERLIST.STATE", {"N", "", ""}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.macro);
        EXPECT_EQ(GenerateList(c.macro, 10, "LIST.SCR").Texts(), c.rows);
    }
}

TEST_F(ListTest, RowsAreOneLineHighBelowTheTemplateTop) {
    CopyFixture("lists/KIVPROUL.KVB", "KIVPROUL.KVB");
    BuildScreen("LIST.SCR",
                "screen 1\n"
                "text font=3,4,12,6 colour=9 centre flag7 rect=20,50,300,90 "
                "\"^USERLIST.HANDLE^\" tail=4142\n");
    const Screen screen = Generate("LIST.SCR");
    const auto rows = screen.OfType(8);
    ASSERT_EQ(rows.size(), 3u);
    const int tops[] = {50, 62, 74};
    const int bottoms[] = {90, 74, 86};  // the first row keeps the template's bottom
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const ScreenRecord& row = *rows[i];
        // Type, font bytes, colour and flags, left and right copied from the template.
        EXPECT_EQ(row.Byte(2), 3);
        EXPECT_EQ(row.Byte(3), 4);
        EXPECT_EQ(row.Byte(4), 12);
        EXPECT_EQ(row.Byte(5), 6);
        EXPECT_EQ(row.Byte(6), 9 | 0x10 | 0x80);
        EXPECT_EQ(row.Word(7), 20);
        EXPECT_EQ(row.Word(11), 300);
        EXPECT_EQ(row.Word(9), tops[i]);
        EXPECT_EQ(row.Word(13), bottoms[i]);
        // Count = text length + 16: the text, its NUL and one filler byte of 0.
        EXPECT_EQ(row.Count(), row.Text().size() + 16);
        EXPECT_EQ(row.Byte(row.Count()), 0);
    }
    EXPECT_EQ(rows[0]->Text(), "annie");
}

TEST_F(ListTest, OnlyATokenAfterTheListBringsTheTextBack) {
    // The last recognised token of the record decides: a value token after the list
    // writes the rest of the text as a record of its own, a list token last does not.
    WriteBoardFile("KIVPROUL.KVB", UserList(25, 25));
    Rows users;
    for (int i = 21; i <= 25; ++i) users.push_back(Name("User", i) + " Last");
    Rows usersThenPage = users;
    usersThenPage.push_back("Page 3");
    struct Case {
        const char* text;
        Rows texts;
    };
    const Case cases[] = {
        {"^USERLIST.NAME^Page ^USERLIST.PAGE^", usersThenPage},
        {"Page ^USERLIST.PAGE^ ^USERLIST.NAME^", users},
        // The text before the list token does not come back either.
        {"Users: ^USERLIST.NAME^", users},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BuildScreen("LIST.SCR", std::string("screen 1\ntext font=0,0,10,0 colour=1 "
                                            "rect=0,0,100,100 \"") +
                                    c.text + "\"\n");
        EXPECT_EQ(Generate("LIST.SCR UL=3").Texts(), c.texts);
    }
}

TEST_F(ListTest, TodayCallersPageShowsTheSettledPageAfterTheList) {
    // Before the list the token shows the page the screen was started with.
    WriteBoardFile("KIVPROIO.KVB", TodaysCallers(23, 23));
    BuildScreen("LIST.SCR",
                "screen 1\n"
                "text font=0,0,10,0 colour=1 rect=0,0,100,10 \"Page ^TODAYCALLERS.PAGE^\"\n"
                "text font=0,0,10,0 colour=1 rect=0,100,100,200 \"^TODAYCALLERS.NAME^\"\n"
                "text font=0,0,10,0 colour=1 rect=0,0,100,10 \"Page ^TODAYCALLERS.PAGE^\"\n");
    struct Case {
        const char* parameters;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"LIST.SCR", "Page 0", "Page 3"},
        {"LIST.SCR UL=1 TC=9", "Page 9", "Page 3"},
        {"LIST.SCR UL=1 TC=2", "Page 2", "Page 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        const Rows texts = Generate(c.parameters).Texts();
        ASSERT_EQ(texts.size(), 12u);
        EXPECT_EQ(texts.front(), c.before);
        EXPECT_EQ(texts.back(), c.after);
    }
}

// ---- Geometry ------------------------------------------------------------------

struct GeometryCase {
    const char* what;
    int lineHeight;
    int top;
    int bottom;
    int rows;  // rows expected of 23 entries at page 1
};

TEST_F(ListTest, RowsPerPageComeFromTheBoxAndLineHeight) {
    WriteBoardFile("KIVPROIO.KVB", TodaysCallers(23, 23));
    const GeometryCase cases[] = {
        {"ten lines", 10, 100, 200, 10},
        {"a part line does not count", 10, 100, 139, 3},
        {"lower than one line", 10, 100, 109, 0},
        {"line height 0", 0, 100, 200, 0},
        // (bottom - top) is divided unsigned: an upside-down box is 6552 lines high.
        {"upside-down box", 10, 100, 90, 23},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        char text[256];
        std::snprintf(text, sizeof text,
                      "screen 1\ntext font=0,0,%d,0 colour=1 rect=0,%d,100,%d "
                      "\"^TODAYCALLERS.NAME^\"\n",
                      c.lineHeight, c.top, c.bottom);
        BuildScreen("LIST.SCR", text);
        const Screen screen = Generate("LIST.SCR UL=1 TC=1");
        ASSERT_TRUE(screen.read && screen.whole);
        EXPECT_EQ(screen.Texts(), c.rows == 0 ? Rows{} : NameRange("Caller", 1, c.rows));
    }
}

// ---- Paging end to end ---------------------------------------------------------

TEST_F(ListTest, PagingButtonsMoveOnePageAndStopAtTheEnds) {
    WriteBoardFile("KIVPROIO.KVB", TodaysCallers(23, 23));
    BuildScreen("LIST.SCR", ListTemplate("TODAYCALLERS.NAME", 10));

    // Each step presses a button of the screen before: the host runs the plug-in
    // again with the parameter of that button's call record.
    struct Step {
        std::size_t button;  // 0 PREV, 1 NEXT
        int first, last;
    };
    const Step steps[] = {
        {1, 14, 23},                           // NEXT on the last page stays there
        {0, 11, 20}, {0, 1, 10},  {0, 1, 10},  // PREV on page 1 stays there
        {1, 11, 20}, {1, 14, 23},
    };
    Screen screen = Generate("LIST.SCR");
    ASSERT_EQ(screen.Texts(), NameRange("Caller", 14, 23));
    for (const Step& step : steps) {
        const Rows parameters = screen.CallParameters();
        ASSERT_EQ(parameters.size(), 3u);
        SCOPED_TRACE(parameters[step.button]);
        screen = Generate(parameters[step.button]);
        EXPECT_EQ(screen.Texts(), NameRange("Caller", step.first, step.last));
    }
}

TEST_F(ListTest, ColumnsOfOneListShareThePage) {
    // The first column settles page 0 on the last page; the second shows the same rows.
    WriteBoardFile("KIVPROIO.KVB", TodaysCallers(23, 23));
    BuildScreen("LIST.SCR",
                "screen 1\n"
                "text font=0,0,10,0 colour=1 rect=0,100,100,200 \"^TODAYCALLERS.NAME^\"\n"
                "text font=0,0,10,0 colour=1 rect=100,100,200,200 \"^TODAYCALLERS.CITY^\"\n");
    const Screen screen = Generate("LIST.SCR");
    Rows expected = NameRange("Caller", 14, 23);
    for (int i = 14; i <= 23; ++i) expected.push_back("city" + std::to_string(i));
    EXPECT_EQ(screen.Texts(), expected);
    // Row n of both columns shares its top edge.
    const auto rows = screen.OfType(8);
    ASSERT_EQ(rows.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(rows[i]->Word(9), rows[i + 10]->Word(9));
}

// ---- Broken statistics files ---------------------------------------------------

TEST_F(ListTest, BrokenStatisticsFilesStillGiveValidScreens) {
    const std::string longField(5000, 'x');
    struct BrokenCase {
        const char* what;
        const char* macro;
        std::string file;
        Rows rows;
    };
    const BrokenCase cases[] = {
        {"no statistics file", "TODAYCALLERS.NAME", "", {}},
        {"no section", "TOPDL.NAME", "<top ul> 1\n       A\tb\n", {}},
        {"too few fields",
         "TODAYCALLERS.CITY",
         "<todays callers> 3\n09:00          Bob\n09:01\n09:02          Ann\tann\tRome\t-\t\n",
         {"", "", "Rome"}},
        {"too few fields in a top list", "TOPDL.FILES", "<top dl> 2\n  1.   Bob\tb\n\n", {"", ""}},
        {"a field longer than a line",
         "TOPFILES.ALL.NAME",
         "<topfiles total> 2\n" + longField + "\tt\n" + "SHORT.ZIP\tt\th\t1\n",
         {std::string(239, 'x'), "SHORT.ZIP"}},
        {"lines beyond the count are not rows",
         "TOPCALLERS.NAME",
         "<top callers> 1\n       Bob\n       Ann\n",
         {"Bob"}},
        {"a count above 32767 turns negative",
         "TOPCALLERS.NAME",
         "<top callers> 40000\n       Bob\n",
         {}},
        {"binary junk",
         "TODAYCALLERS.NAME",
         "<todays callers> 2\n\x01\x02\xff\x7f junk\t\x80\n\n",
         {"", ""}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(board / "KIVPROIO.KVB");
        if (!c.file.empty()) WriteBoardFile("KIVPROIO.KVB", c.file);
        const Screen screen = GenerateList(c.macro, 10, "LIST.SCR UL=1 TC=1");
        ASSERT_TRUE(screen.read);
        EXPECT_TRUE(screen.whole);
        EXPECT_EQ(lastRun.exitStatus, 0);
        EXPECT_EQ(screen.Texts(), c.rows);
        for (const ScreenRecord* row : screen.OfType(8)) {
            EXPECT_EQ(row->Count(), row->Text().size() + 16);
        }
    }
}

}  // namespace
