// The text plug-in's macro additions through the host stand-in: list entries
// by number, the names that give nothing, the values shared with the screen
// plug-in, and nested processing with KIV.PROCESS(.
#include <gtest/gtest.h>

#include <string>

#include "tests/textproc/text_board.h"

namespace {

using kivtest::ProgramResult;

class TextMacros : public kivtest::TextBoardTest {
  protected:
    void SetUp() override {
        TextBoardTest::SetUp();
        WriteCaller("UserHandle=bob\nUserUploadBytes=10\nUserDownloadBytes=35\nBbsName=Kiv BBS\n");
        CopyStatistics();
    }

    // The log lines of a transcript.
    static std::vector<std::string> LogLines(const std::string& transcript) {
        std::vector<std::string> logs;
        for (const std::string& line : kivtest::Lines(transcript)) {
            if (line.rfind("log: ", 0) == 0) logs.push_back(line);
        }
        return logs;
    }

    std::string CannotOpen(const std::string& name) const {
        return "log: \\x7fC!KivProTP: Can't open " + BoardPath(name) + "\\x7fC ";
    }
    std::string TooManyTemplates(const std::string& name) const {
        return "log: \\x7fC!KivProTP: Can't open " + BoardPath(name) +
               ": more than 100 templates in one run\\x7fC ";
    }
    std::string TooLarge(const std::string& output) const {
        return "log: \\x7fC!KivProTP: Can't write " + BoardPath(output) +
               ": more than 16 MB in one run\\x7fC ";
    }
};

struct WordCase {
    const char* text;
    const char* output;
};

TEST_F(TextMacros, TopListEntriesAreReadByNumber) {
    const WordCase cases[] = {
        {"^TOPCALLERS.NAME(1)^", "Ann Lee "},
        {"^TOPCALLERS.NAME(99)^", "Jo Tenth "},  // beyond N = 10: the last entry
        {"^TOPCALLERS.NAME(10)^", "Jo Tenth "},
        {"^TOPCALLERS.NAME(0)^", "Ann Lee "},
        {"^TOPCALLERS.NAME(x)^", "Ann Lee "},
        {"^TOPCALLERS.NAME(-4)^", "Ann Lee "},
        {"^TOPCALLERS.NAME(3^", "Cy Young "},     // the ')' is not needed
        {"[^TOPCALLERS.CITY(1)^]", "[Bergen] "},  // trailing blanks removed
        {"^TOPCALLERS.HANDLE(2)^/^TOPCALLERS.CALLS(2)^", "bobby/99 "},
        {"^TOPDL.NAME(2)^:^TOPDL.BYTES(2)^:^TOPDL.CITY(3)^", "Bob Stone:120000:Troms\xf8 "},
        {"^TOPFILES.ALL.NAME(2)^|^TOPFILES.ALL.TITLE(2)^|", "GAMES.ZIP|Games| "},
        {"^TOPFILES.ALL.HANDLE(1)^,^TOPFILES.ALL.DL(1)^", "bobby,42 "},
        {"^TOPFILES.UL.NAME(1)^,^TOPFILES.UL.TITLE(5)^", "NEW.TXT,New this week "},
        // Without '(' these names are no tokens in a text.
        {"^TOPCALLERS.NAME^", "TOPCALLERS.NAME "},
    };
    for (const WordCase& c : cases) EXPECT_EQ(Process(c.text), c.output) << c.text;
}

TEST_F(TextMacros, StateAndFilesTakeTheNumberAfterTheToken) {
    const WordCase cases[] = {
        {"^TOPDL.STATE^", "Hordaland "},
        {"^TOPDL.STATE^4", "Nordland4 "},  // trailing blanks removed, the digits stay
        {"^TOPDL.STATE^2x", "Oslo2x "},
        {"^TOPDL.STATE^ ^TOPDL.STATE^3", "Hordaland Troms3 "},
        {"^TOPDL.FILES^4", "14 "},
        {"^TOPDL.STATE^99", "Nordland99 "},
        {"^TOPCALLERS.STATE^2", "Oslo2 "},
        {"^TOPUL.STATE^1", "1 "},  // an empty list gives nothing
        {"[^TOPUL.NAME(1)^][^TOPUL.FILES^]", "[][] "},
    };
    for (const WordCase& c : cases) EXPECT_EQ(Process(c.text), c.output) << c.text;
}

TEST_F(TextMacros, MissingStatisticsGiveNothing) {
    std::filesystem::remove(board / "kivproio.kvb");
    EXPECT_EQ(Process("a^TOPCALLERS.NAME(1)^b c^TOPDL.STATE^2 ^BBS.TOTALFILES^"), "ab c2  ");
}

TEST_F(TextMacros, DrawingAndPagedListNamesVanish) {
    const char* names[] = {
        "GRAPH.GROWTH.BAR",
        "GRAPH.GROWTH.LINE+",
        "GRAPH.USAGE.TODAY.BAR%",
        "GRAPH.USER.RATIO",
        "GRAPH.FILE.BAR=data.txt",
        "TODAYCALLERS.NAME",
        "TODAYCALLERS.LOGOUT",
        "USERLIST.NAME",
        "USERLIST.STATE",
        "TODAYCALLERS.PAGE",
        "USERLIST.PAGE",
        "MORE.PAGE",
        "LCOL=9",
        "AXIS=ON",
        "DEFINEBAR",
        "USER.COMMENT",
        "INCLUDE:",
        "USER.ISBIRTHDAY",
    };
    WriteCaller("UserBirthDate=1990-05-08\n");
    for (const char* name : names) {
        WriteBoardFile("T.TXT", std::string("a^") + name + "^b");
        const ProgramResult run = TextHost("SHOW T.TXT");
        EXPECT_EQ(BoardFile("ktp00001.TXT"), "ab ") << name;
        // No screen flag either: the birthday flag belongs to screens.
        EXPECT_EQ(run.out.find("flag"), std::string::npos) << name;
    }
}

TEST_F(TextMacros, ValuesAreTheScreenPluginsWithAnsiCaseForms) {
    const WordCase cases[] = {
        {"^BBS.NAME^", "Kiv BBS "},  // blanks inside a value are written as they come
        {"[^USER.CITY^][^USER.POSITION^]", "[ ][] "},
        {"^USER.BYTERATIO^,^USER.ULBYTEPERCENT^", "3:1,22 "},
        {"^TODAY.YYYY^/^TODAY.DAY^/^NOW^", "1996/3/09:05 "},
        {"^BBS.TOTALFILES^", "1234 "},  // from the lower-case kivproio.kvb
        // A missing new-users section gives nothing, and the word goes on.
        {"a^NEWUSERS.MAX^b", "ab "},
        // Name tables: replaced by one word, read by the next; the .U form
        // converts the stored name with the ANSI mapping ('ü' has a capital
        // there), and the converted name stays for the rest of the run.
        {"^TEXT.MONTHS.LONG=Jan,Feb,Mar,Apr,M\xfctze^ ^TODAY.MONTH.U^ ^TODAY.MONTH^",
         " M\xdcTZE M\xdcTZE "},
        {"^TEXT.WEEKDAY=S\xf8,Ma,Ti,\xc9ON,To,Fr,L\xf8^ ^TODAY.WEEKDAY.L^", " \xe9on "},
    };
    kivtest::WriteText(windir / "win.ini", "[intl]\niTime=1\nsTime=:\n");
    for (const WordCase& c : cases) EXPECT_EQ(Process(c.text), c.output) << c.text;
}

// The caller's values are the same wherever they stand in a run, whatever
// their length (a value of 32 characters is repeated as it was formatted,
// one of 33 formatted again), and the case macros map each occurrence
// anew; the name tables' values follow their changes.
TEST_F(TextMacros, RepeatedValuesComeOutAsTheFirst) {
    const std::string city32(32, 'c');
    const std::string handle33 = std::string(32, 'h') + "H";
    WriteCaller("UserHandle=" + handle33 + "\nUserCity=" + city32 +
                "\nUserCountry=\nUserUploadBytes=10\nUserDownloadBytes=35\nBbsName=Kiv BBS\n");
    const std::string text =
        "^USER.CITY^ ^USER.HANDLE^ [^USER.COUNTRY^] ^BBS.NAME^/^USER.BYTERATIO^ ^TODAY.MONTH^ "
        "^KIV.UCASE^^USER.CITY^^USER.HANDLE^ ^BBS.NAME^ ^KIV.NCASE^ ^TEXT.MONTHS.LONG=a,b,c,d,e^ "
        "^BBS.NAME^^USER.CITY^ x^USER.HANDLE^[^USER.COUNTRY^]^USER.BYTERATIO^ ^TODAY.MONTH^";
    const std::string upperCity(32, 'C');
    const std::string upperHandle(33, 'H');
    EXPECT_EQ(Process(text), city32 + " " + handle33 + " [] Kiv BBS/3:1 May " + upperCity +
                                 upperHandle + " KIV BBS   Kiv BBS" + city32 + " x" + handle33 +
                                 "[]3:1 e ");
}

TEST_F(TextMacros, ProcessWritesANestedTemplateIntoItsOwnOutput) {
    WriteCaller("UserHandle=bob\nFileNumber=7\n");
    WriteBoardFile("news.txt", "A ^KIV.PROCESS(extra.doc)^B C");
    WriteBoardFile("extra.doc", "inner ^USER.HANDLE^");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out,
              "status: Kiv Pro TP 1.0 Working...\n"
              "text: SHOW | ktp00007.txt\n"
              "result: 2\n");
    EXPECT_EQ(BoardFile("ktp00007.txt"), "A B C ");
    EXPECT_EQ(BoardFile("ktp00007.doc"), "inner bob ");
}

TEST_F(TextMacros, ProcessThatCannotOpenItsTemplateIsLoggedAndProcessingGoesOn) {
    WriteBoardFile("news.txt", "A ^KIV.PROCESS(missing.doc)^B");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(LogLines(run.out), std::vector<std::string>{CannotOpen("missing.doc")});
    EXPECT_EQ(run.out.find("status: KivProTP"), std::string::npos);
    EXPECT_EQ(run.out.find("message: "), std::string::npos);
    EXPECT_EQ(BoardFile("ktp00001.txt"), "A B ");
}

TEST_F(TextMacros, ProcessWithTheExtensionOfAnOpenOutputIsRefused) {
    struct Case {
        const char* mainTemplate;
        const char* refused;
    };
    // The same extension as the template being processed, the template
    // itself, and a template named through another one (extra.doc names
    // news.txt again): each would write into an output still open.
    const Case cases[] = {
        {"A ^KIV.PROCESS(extra.txt)^B C", "extra.txt"},
        {"A ^KIV.PROCESS(news.txt)^B C", "news.txt"},
        {"A ^KIV.PROCESS(loop.doc)^B C", "news.txt"},
    };
    WriteBoardFile("extra.txt", "extra");
    WriteBoardFile("loop.doc", "loop ^KIV.PROCESS(news.txt)^end");
    for (const Case& c : cases) {
        WriteBoardFile("news.txt", c.mainTemplate);
        const ProgramResult run = TextHost("SHOW news.txt");
        EXPECT_EQ(run.exitStatus, 0) << c.mainTemplate;
        EXPECT_EQ(LogLines(run.out), std::vector<std::string>{CannotOpen(c.refused)})
            << c.mainTemplate;
        EXPECT_NE(run.out.find("text: SHOW | ktp00001.txt\n"), std::string::npos);
        EXPECT_EQ(BoardFile("ktp00001.txt"), "A B C ") << c.mainTemplate;
    }
    EXPECT_EQ(BoardFile("ktp00001.doc"), "loop end ");
}

TEST_F(TextMacros, NestingStopsAtEightTemplatesInProcess) {
    // t1.e1 names t2.e2, ... t9.e9: every one has its own extension, so only
    // the depth stops the chain.
    for (int i = 1; i <= 9; ++i) {
        const std::string next = "t" + std::to_string(i + 1) + ".e" + std::to_string(i + 1);
        WriteBoardFile("t" + std::to_string(i) + ".e" + std::to_string(i),
                       "level" + std::to_string(i) + " ^KIV.PROCESS(" + next + ")^");
    }
    const ProgramResult run = TextHost("SHOW t1.e1");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(LogLines(run.out), std::vector<std::string>{CannotOpen("t9.e9")});
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(BoardFile("ktp00001.e" + std::to_string(i)), "level" + std::to_string(i) + "  ")
            << i;
    }
    EXPECT_FALSE(BoardHas("ktp00001.e9"));
}

// Each template names the next level's ten times: five levels would be
// 111,111 templates. The run stops naming them at its hundredth and says so
// once; the text itself is whole.
TEST_F(TextMacros, ProcessStopsAtTheTemplatesOfOneRun) {
    auto tenTimes = [](const std::string& name) {
        std::string words;
        for (int i = 0; i < 10; ++i) words += "^KIV.PROCESS(" + name + ")^ ";
        return words;
    };
    WriteBoardFile("news.txt", "start " + tenTimes("l1.e1") + "end");
    for (int level = 1; level <= 4; ++level) {
        const std::string next = "l" + std::to_string(level + 1) + ".e" + std::to_string(level + 1);
        WriteBoardFile("l" + std::to_string(level) + ".e" + std::to_string(level),
                       "level" + std::to_string(level) + " " + tenTimes(next));
    }
    WriteBoardFile("l5.e5", "leaf ^USER.HANDLE^");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("text: SHOW | ktp00001.txt\nresult: 2\n"), std::string::npos);
    // Depth first: news, l1, l2, l3, eight l4 with their ten leaves, the
    // ninth l4 and seven of its leaves make the hundred.
    EXPECT_EQ(LogLines(run.out), std::vector<std::string>{TooManyTemplates("l5.e5")});
    EXPECT_EQ(BoardFile("ktp00001.txt"), "start " + std::string(10, ' ') + "end ");
    EXPECT_EQ(BoardFile("ktp00001.e5"), "leaf bob ");
    // Its ten tokens and the last read, which finds the end, give the blanks.
    EXPECT_EQ(BoardFile("ktp00001.e4"), "level4 " + std::string(11, ' '));
}

// Twenty nested outputs of a megabyte each would be more than a run may
// write: the output that reaches the limit is removed, the run stops there,
// and its own output is removed too, so no part of a text is handed over.
TEST_F(TextMacros, ProcessStopsAtTheBytesOfOneRun) {
    std::string megabyte;
    while (megabyte.size() < 1024 * 1024) megabyte += "plain words of a long bulletin ";
    WriteBoardFile("big.doc", megabyte);
    std::string words = "A ";
    for (int i = 0; i < 20; ++i) words += "^KIV.PROCESS(big.doc)^ ";
    WriteBoardFile("news.txt", words + "B");
    const ProgramResult run = TextHost("SHOW news.txt");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out.find("text: "), std::string::npos);
    EXPECT_NE(run.out.find("message: Text file error | The KivProTP text file cannot be written."),
              std::string::npos);
    // The sixteenth big.doc reaches the limit; the four after it are not
    // processed.
    EXPECT_EQ(LogLines(run.out),
              (std::vector<std::string>{TooLarge("ktp00001.doc"), TooLarge("ktp00001.txt")}));
    EXPECT_FALSE(BoardHas("ktp00001.txt"));
    EXPECT_FALSE(BoardHas("ktp00001.doc"));
}

}  // namespace
